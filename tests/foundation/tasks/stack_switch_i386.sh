#!/bin/sh
# Builds the test of the task switch of our own for i386 with the host's
# compiler (g++ -m32, from gcc-multilib and g++-multilib) and runs it under
# qemu-i386 (qemu-user), as this machine may not run 32-bit programs itself.
# A missing compiler or emulator fails the check.
# Usage: stack_switch_i386.sh REPOSITORY WORK_DIR
set -eu
root=$1
work=$2
mkdir -p "$work"

if ! command -v qemu-i386 >/dev/null 2>&1; then
    echo "stack_switch_i386: qemu-i386 is missing (package qemu-user)" >&2
    exit 1
fi
if ! echo 'int main(){return 0;}' | g++ -m32 -x c++ -o "$work/probe" - 2>/dev/null; then
    echo "stack_switch_i386: g++ -m32 cannot link (packages gcc-multilib, g++-multilib)" >&2
    exit 1
fi

gtest=/usr/src/googletest/googletest
flags="-m32 -O2 -I$gtest/include -I$gtest"
for unit in gtest-all gtest_main; do
    if [ ! -f "$work/$unit.o" ] || [ "$gtest/src/$unit.cc" -nt "$work/$unit.o" ]; then
        # shellcheck disable=SC2086
        g++ $flags -c "$gtest/src/$unit.cc" -o "$work/$unit.o.part"
        mv "$work/$unit.o.part" "$work/$unit.o"
    fi
done
# shellcheck disable=SC2086
g++ $flags -Wall -Wextra -Werror -fno-exceptions -fno-rtti -I"$root" \
    "$root/tests/foundation/tasks/stack_switch_test.cpp" "$root/foundation/tasks/stack_switch.cpp" \
    "$work/gtest-all.o" "$work/gtest_main.o" -lpthread -o "$work/stack_switch_test"
exec qemu-i386 "$work/stack_switch_test"
