# Native tests of the drag formats' readers of outside blocks.
