#include "windows/keys/keys_install.h"

void InstallWindowKeys() {}
