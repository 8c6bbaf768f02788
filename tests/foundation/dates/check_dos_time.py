"""DOS date and time words, date and time texts and date parsing of the
program compared with Info-ZIP zip and Python, in Europe/Berlin.

Files get modification times across winter and summer time, both
daylight-saving edges, odd seconds and fractions, and the ends of the DOS
range; the probe reads them back through FindFirstFileA.

zip rounds an odd second up to the next even one before it converts (so that
the archived time is never older than the file); the program rounds down,
as FileTimeToDosDateTime and the FAT driver do. Each file therefore has a
twin whose time is rounded down to even in advance: zip's words for the twin
must equal the program's words for the file. zip's own rounding is checked
too, so that a change on either side shows."""

import calendar
import datetime
import os
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import host_tools  # noqa: E402
import winerun  # noqa: E402

PROBE = os.path.join("tests", "foundation", "probe_date_time.exe")
ZONE = "Europe/Berlin"
DOS_FIRST = (0x0021, 0x0000)  # 1980-01-01 00:00:00
DOS_LAST = (0xFF9F, 0xBF7D)   # 2107-12-31 23:59:58

# name: UTC time and the nanoseconds within its second.
CASES = {
    "winter": ((2023, 1, 15, 12, 0, 0), 0),
    "winter_fraction": ((2023, 1, 15, 12, 0, 0), 700000000),
    "summer": ((2023, 7, 15, 12, 0, 0), 0),
    "summer_odd": ((2023, 7, 15, 12, 0, 1), 0),
    "summer_odd_fraction": ((2023, 7, 15, 12, 0, 1), 500000000),
    "spring_before": ((2023, 3, 26, 0, 59, 58), 0),
    "spring_before_odd": ((2023, 3, 26, 0, 59, 59), 990000000),
    "spring_after": ((2023, 3, 26, 1, 0, 0), 0),
    "autumn_first_0230": ((2023, 10, 29, 0, 30, 0), 0),
    "autumn_second_0230": ((2023, 10, 29, 1, 30, 0), 0),
    "autumn_before": ((2023, 10, 29, 0, 59, 58), 0),
    "autumn_after": ((2023, 10, 29, 1, 0, 0), 0),
    "year_end_odd": ((2023, 12, 31, 22, 59, 59), 0),
    "leap_day": ((2024, 2, 29, 11, 22, 33), 250000000),
    "leap_2000": ((2000, 2, 29, 12, 0, 0), 0),
    "past_32_bits": ((2038, 1, 19, 3, 14, 8), 0),
    "summer_2099": ((2099, 7, 1, 0, 0, 0), 0),
    "dos_first_local": ((1979, 12, 31, 23, 0, 0), 0),
    "before_1980_local": ((1979, 12, 31, 22, 59, 59), 0),
    "unix_epoch": ((1970, 1, 1, 0, 0, 0), 0),
    "dos_last": ((2107, 12, 31, 22, 59, 58), 0),
    "after_2107": ((2108, 6, 1, 12, 0, 0), 0),
}
# zip writes the year modulo 128 there (2108 becomes 1980), so it is no
# reference; the program keeps the last DOS moment instead.
ZIP_OUT_OF_RANGE = {"after_2107"}


def dos_words(seconds):
    """The DOS date and time words of whole Unix seconds in local time,
    seconds rounded down, clamped to the DOS range."""
    t = time.localtime(seconds)
    if t.tm_year < 1980:
        return DOS_FIRST
    if t.tm_year > 2107:
        return DOS_LAST
    date = ((t.tm_year - 1980) << 9) | (t.tm_mon << 5) | t.tm_mday
    clock = (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2)
    return date, clock


def zip_words(path):
    result = {}
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            y, mo, d, h, mi, s = info.date_time
            result[info.filename] = (((y - 1980) << 9) | (mo << 5) | d, (h << 11) | (mi << 5) | (s // 2))
    return result


def make_files(folder, even_down):
    os.makedirs(folder)
    for name, (utc, nanos) in CASES.items():
        seconds = calendar.timegm(utc)
        if even_down:
            seconds, nanos = seconds - (seconds % 2), 0
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(name)
        stamp = seconds * 10**9 + nanos
        os.utime(path, ns=(stamp, stamp))


def run_zip(folder, archive):
    env = dict(os.environ, TZ=ZONE)
    subprocess.run(["zip", "-q", "-X", archive] + sorted(CASES), cwd=folder, env=env, check=True)


def check(condition, message, failures):
    if not condition:
        failures.append(message)


def check_files(args, scratch, failures):
    files = os.path.join(scratch, "files")
    twins = os.path.join(scratch, "twins")
    make_files(files, even_down=False)
    make_files(twins, even_down=True)
    run_zip(files, os.path.join(scratch, "files.zip"))
    run_zip(twins, os.path.join(scratch, "twins.zip"))
    zipped = zip_words(os.path.join(scratch, "files.zip"))
    zipped_twins = zip_words(os.path.join(scratch, "twins.zip"))

    out = winerun.run_windows(args, PROBE, ["files", winerun.windows_path(args.build_dir, files)])
    probe = {}
    for line in out.stdout.decode("ascii").splitlines():
        name, date, clock, date_text, time_text, units = line.split(" ")
        probe[name] = (int(date, 16), int(clock, 16), date_text, time_text, int(units))
    check(sorted(probe) == sorted(CASES), "probe listed %s" % sorted(probe), failures)

    for name, (utc, nanos) in CASES.items():
        if name not in probe:
            continue
        seconds = calendar.timegm(utc)
        date, clock, date_text, time_text, units = probe[name]
        ours = (date, clock)
        check(ours == dos_words(seconds), "%s: program %04x %04x, local time gives %04x %04x"
              % ((name,) + ours + dos_words(seconds)), failures)
        if name not in ZIP_OUT_OF_RANGE:
            check(ours == zipped_twins[name], "%s: program %04x %04x, zip (even second) %04x %04x"
                  % ((name,) + ours + zipped_twins[name]), failures)
            rounded_up = seconds + (seconds % 2)
            check(zipped[name] == dos_words(rounded_up), "%s: zip no longer rounds odd seconds up" % name,
                  failures)
        local = time.localtime(seconds)
        check(date_text == time.strftime("%m/%d/%Y", local),
              "%s: date text %s, expected %s" % (name, date_text, time.strftime("%m/%d/%Y", local)), failures)
        check(time_text == time.strftime("%H:%M:%S", local),
              "%s: time text %s, expected %s" % (name, time_text, time.strftime("%H:%M:%S", local)), failures)
        expected_units = ((seconds * 10**7 + nanos // 100) % (2 * 10**7)) // 10**5
        check(units == expected_units, "%s: 10-ms units %d, expected %d" % (name, units, expected_units), failures)
    return probe


def full_year(year):
    if year < 80:
        return year + 2000
    if year < 100:
        return year + 1900
    return year


def expected_date(month, day, year):
    year = full_year(year)
    if year < 1980 or year > 2107:
        return "error"
    try:
        datetime.date(year, month, day)
    except ValueError:
        return "error"
    return "%04x" % (((year - 1980) << 9) | (month << 5) | day)


def check_parsing(args, probe, failures):
    out = winerun.run_windows(args, PROBE, ["layout"]).stdout.decode("ascii").strip()
    expected_layout = "day 3 month 0 year 6 separators 2 5 '/' reference 12/24/1994"
    check(out == expected_layout, "layout: %s" % out, failures)

    lines, expected = [], []
    years = [0, 5, 79, 80, 94, 99, 100, 1979, 1980, 1999, 2000, 2023, 2024, 2100, 2104, 2107, 2108]
    for year in years:
        for month in range(0, 14):
            for day in range(0, 33):
                padded = (year + month + day) % 2 == 0
                text = "%02d/%02d/%02d" % (month, day, year) if padded else "%d/%d/%d" % (month, day, year)
                lines.append("D " + text)
                expected.append(expected_date(month, day, year))
    for hours in range(0, 26):
        for minutes in (0, 1, 59, 60, 99):
            for seconds in (0, 1, 30, 59, 60):
                lines.append("T %d:%02d:%02d" % (hours, minutes, seconds))
                valid = hours < 24 and minutes < 60 and seconds < 60
                expected.append("%04x" % ((hours << 11) | (minutes << 5) | (seconds // 2)) if valid else "error")
    # The program's own date texts read back as the date they show.
    for name, (date, clock, date_text, time_text, units) in sorted(probe.items()):
        month, day, year = (int(part) for part in date_text.split("/"))
        lines.append("D " + date_text)
        expected.append(expected_date(month, day, year))

    out = winerun.run_windows(args, PROBE, ["parse"], input_bytes=("\n".join(lines) + "\n").encode("ascii"))
    answers = out.stdout.decode("ascii").splitlines()
    check(len(answers) == len(lines), "parse gave %d answers for %d lines" % (len(answers), len(lines)), failures)
    for line, answer, want in zip(lines, answers, expected):
        check(answer == want, "%r parsed as %s, expected %s" % (line[2:], answer, want), failures)


def main():
    args = winerun.parse_args()
    host_tools.require("check_dos_time", "zip")
    os.environ["TZ"] = ZONE
    time.tzset()
    scratch = winerun.scratch_dir(args.build_dir, "date_time")
    failures = []
    probe = check_files(args, scratch, failures)
    check_parsing(args, probe, failures)
    for failure in failures[:50]:
        print("FAIL", failure)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("DOS words, date and time texts and parsing agree with zip and Python for %d files" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
