#pragma once
#include <windows.h>

#include "tests/foundation/tasks/task_system_fixture.h"
