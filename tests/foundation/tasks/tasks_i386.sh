#!/bin/sh
# Builds a task test for i386 with the host's compiler (g++ -m32, from
# gcc-multilib and g++-multilib) and runs it under qemu-i386 (qemu-user), as
# this machine may not run 32-bit programs itself. A missing compiler or
# emulator fails the check.
#   stack_switch_test: the switch routine of our own on the test's stacks
#   task_ring_test:    the task ring on it, with the host's platform part
# Usage: tasks_i386.sh REPOSITORY WORK_DIR TEST
set -eu
root=$1
work=$2
test=$3
mkdir -p "$work"

if ! command -v qemu-i386 >/dev/null 2>&1; then
    echo "tasks_i386: qemu-i386 is missing (package qemu-user)" >&2
    exit 1
fi
if ! echo 'int main(){return 0;}' | g++ -m32 -x c++ -o "$work/probe-$test" - 2>/dev/null; then
    echo "tasks_i386: g++ -m32 cannot link (packages gcc-multilib, g++-multilib)" >&2
    exit 1
fi

tasks=$root/foundation/tasks
case $test in
stack_switch_test) sources="$tasks/stack_switch.cpp" ;;
task_ring_test)
    sources="$tasks/tasks.cpp $tasks/task_error.cpp $tasks/ticks.cpp $tasks/stack_switch.cpp
             $tasks/task_platform_portable.cpp" ;;
*)
    echo "tasks_i386: no such test: $test" >&2
    exit 1 ;;
esac

gtest=/usr/src/googletest/googletest
flags="-m32 -O2 -I$gtest/include -I$gtest"
for unit in gtest-all gtest_main; do
    if [ ! -f "$work/$unit.o" ] || [ "$gtest/src/$unit.cc" -nt "$work/$unit.o" ]; then
        # shellcheck disable=SC2086
        g++ $flags -c "$gtest/src/$unit.cc" -o "$work/$unit.o.$test"
        mv "$work/$unit.o.$test" "$work/$unit.o"
    fi
done
# shellcheck disable=SC2086
g++ $flags -Wall -Wextra -Werror -fno-exceptions -fno-rtti -I"$root" \
    "$root/tests/foundation/tasks/$test.cpp" $sources \
    "$work/gtest-all.o" "$work/gtest_main.o" -lpthread -o "$work/$test"
exec qemu-i386 "$work/$test"
