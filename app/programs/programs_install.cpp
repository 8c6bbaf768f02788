#include "app/programs/programs_install.h"

void InstallPrograms() {}
