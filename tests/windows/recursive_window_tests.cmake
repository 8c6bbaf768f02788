# Tests of the multi-directory window and the walk of recursive file windows.
