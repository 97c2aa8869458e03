#!/usr/bin/env python3
"""The report for people (kelvo --report) as a browser reads and prints it.

Run by CTest: htmlreport.py KELVO SOURCE_DIR. For each example project (oloc, duv, sphe, rs2k,
and weighted with its a-priori precision), for a generated project of 20,000 carried points
and for a run whose computation fails, it runs the program with --report --json in a
temporary directory, then:
- validates site.html with tidy (HTML5; no error, no warning);
- opens it in headless Chromium (Debian's chromium) with the browser's log on standard error
  and fails on any console message of level warning or error: no script, no style and no
  resource may fail, and the report's content security policy makes any attempt to load
  something from elsewhere such a message (a copy with an external image shows the check
  works);
- reads the tables of the DOM as Chromium parsed it (--dump-dom) and compares them with the
  JSON report of the same run: the parameters, their standard deviations and the inverse, every
  common point's residuals, redundancy numbers, standardized residuals, tests (T, quantile,
  p), gross error, minimal detectable bias and leave-one-out residuals, and every listed
  carried point's coordinates, standard deviations and ellipse; a printed number must be the
  JSON's within half a unit of its last printed decimal (and 1e-9 relative for the rounding
  of the decimal conversion); rejected and flagged rows are marked;
- prints it to PDF (--print-to-pdf) and checks with pdfinfo that the pages are A4 and as many
  as the layout gives (expected_pages below).
"""
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
from html.parser import HTMLParser

KELVO = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
FAILURES = []

EXAMPLES = [
    ("oloc", []),
    ("duv", []),
    ("sphe", []),
    ("rs2k", []),
    ("weighted", ["--sigma-new", "5,10", "--sigma-old", "15", "--sigmas",
                  "examples/weighted/site.sig"]),
]

# The print layout of the report (its style sheet), in millimetres: A4 with margins of 12 mm
# leaves 273 mm of height; a table row is 5 mm (one line, never split), the two-row head of the
# point tables 10 mm and repeated on every page, the cycles' one-row head 5 mm, a chapter's
# heading (h2) 10 mm and a table's heading (h3) 6 mm. Every chapter starts a page: the run;
# the parameters with the global test; the common points, whose three tables start a page each;
# the cycles; the carried points; the warnings; the plot.
PAGE = 273.0
ROW = 5.0
HEAD = 10.0
CHAPTER = 10.0
TABLE_HEADING = 6.0
MAX_CARRIED_ROWS = 5000


def table_pages(rows, first_page_height, head=HEAD):
    """The pages of a table of `rows` rows that starts at the top of a page after headings of
    `first_page_height` mm; the head is repeated on every page."""
    first = int((PAGE - first_page_height - head) // ROW)
    rest = int((PAGE - head) // ROW)
    if rows <= first:
        return 1
    return 1 + math.ceil((rows - first) / rest)


def expected_pages(common, cycles, carried_rows):
    """The run (1), the parameters (1), the three tables of the common points (the first after
    the chapter heading and its own heading: 273 - 10 - 6 - 10 = 247 mm, 49 rows; the others
    51 rows; 52 on a further page), the cycles (51 rows under the chapter heading), the carried
    points (273 - 10 - 10 = 253 mm: 50 rows on the first page, then 52 a page; the line that
    counts the points left out fits below the last row, see check_cut_line), the warnings (1)
    and the plot (1)."""
    return (1 + 1
            + table_pages(common, CHAPTER + TABLE_HEADING)
            + 2 * table_pages(common, TABLE_HEADING)
            + table_pages(cycles, CHAPTER, head=ROW)
            + table_pages(carried_rows, CHAPTER)
            + 1 + 1)


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAILED:", what)


def chromium_command(*arguments, profile):
    command = [shutil.which("chromium") or "chromium", "--headless", "--disable-gpu",
               "--no-first-run", "--no-default-browser-check", "--disable-extensions",
               "--disable-background-networking", "--disable-sync", "--disable-dev-shm-usage",
               "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    return command + list(arguments)


def run_chromium(*arguments, profile):
    return subprocess.run(chromium_command(*arguments, profile=profile), capture_output=True,
                          text=True, errors="replace", timeout=300)


# A console message in Chromium's log: "[...:INFO:CONSOLE(12)] "text", source: url (12)" (or
# CONSOLE_MESSAGE in newer builds) with the level of the message; DevTools' "console" lines of
# level warning or error carry the same text.
CONSOLE = re.compile(r"^\[[^\]]*:(INFO|WARNING|ERROR|VERBOSE1):CONSOLE[^\]]*\]\s*(.*)$")


def console_messages(stderr):
    """The console messages of a Chromium run (log on standard error). Chromium logs the
    console's errors and warnings at its own level INFO with the text; every console message
    counts, as the report has no script to log anything else."""
    return [m.group(2) for m in map(CONSOLE.match, stderr.splitlines()) if m]


def dump_dom(path, profile):
    """The DOM as Chromium parsed the file, and its console messages."""
    result = run_chromium("--enable-logging=stderr", "--v=0", "--dump-dom",
                          "file://" + path, profile=profile)
    check(result.returncode == 0, f"chromium --dump-dom {path} exited {result.returncode}")
    return result.stdout, console_messages(result.stderr)


def print_pdf(path, pdf, profile):
    result = run_chromium("--no-pdf-header-footer", "--print-to-pdf=" + pdf,
                          "file://" + path, profile=profile)
    check(result.returncode == 0 and os.path.exists(pdf), f"chromium --print-to-pdf {path}")
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
    # A4 is 595.28 x 841.89 pt.
    check(size and abs(float(size.group(1)) - 595.28) < 1 and abs(float(size.group(2)) - 841.89) < 1,
          f"{pdf}: pages are not A4 portrait: {size and size.group(0)}")
    return pages


class Tables(HTMLParser):
    """The tables of a document by id: for each, the rows of its body, each (class, [cell
    texts]); and the texts of the elements with an id of interest."""

    def __init__(self):
        super().__init__()
        self.tables = {}
        self.texts = {}
        self._table = None
        self._in_body = False
        self._row = None
        self._cell = None
        self._text_id = None
        self._text_depth = 0

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if self._text_id is not None:
            self._text_depth += 1
        elif tag in ("p", "code") and attrs.get("id"):
            self._text_id, self._text_depth = attrs["id"], 1
            self.texts[self._text_id] = ""
        if tag == "table":
            self._table = self.tables.setdefault(attrs.get("id", ""), [])
        elif tag == "tbody":
            self._in_body = True
        elif tag == "tr" and self._in_body:
            self._row = (attrs.get("class") or "", [])
        elif tag in ("td", "th") and self._row is not None:
            self._cell = ""

    def handle_endtag(self, tag):
        if self._text_id is not None:
            self._text_depth -= 1
            if self._text_depth == 0:
                self._text_id = None
        if tag == "tbody":
            self._in_body = False
        elif tag == "tr" and self._row is not None:
            self._table.append(self._row)
            self._row = None
        elif tag in ("td", "th") and self._cell is not None:
            self._row[1].append(self._cell.strip())
            self._cell = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data
        if self._text_id is not None:
            self.texts[self._text_id] += data


def near(text, value, what):
    """The printed number is the value within half a unit of its last decimal."""
    text = text.strip()
    if value is None:
        check(text == "\u2014", f"{what}: {text!r} for a figure that cannot be had")
        return
    try:
        printed = float(text.replace("\u2007", ""))
    except ValueError:
        check(False, f"{what}: {text!r} is not a number (expected {value})")
        return
    decimals = len(text.split(".")[1]) if "." in text else 0
    tolerance = 0.5 * 10.0 ** -decimals * (1 + 1e-9) + 1e-9 * abs(value)
    check(abs(printed - value) <= tolerance,
          f"{what}: printed {text}, report {value} (tolerance {tolerance:g})")


def check_tables(name, tables, report):
    keys = ["omega_gon", "phi_gon", "kappa_gon", "tx_m", "ty_m", "tz_m", "scale"]
    rows = tables.get("table-parametres", [])
    check(len(rows) == 7, f"{name}: {len(rows)} parameter rows")
    inverse = report["transformation"]["inverse"]
    for key, (_, cells) in zip(keys, rows):
        near(cells[2], report["parameters"][key], f"{name} {key}")
        if key in report["sigma"]:
            near(cells[3], report["sigma"][key], f"{name} sigma {key}")
        else:
            check(report["scale_fixed"] and cells[3] == "fix\u00e9", f"{name}: sigma {key}")
        near(cells[4], inverse[key], f"{name} inverse {key}")
    for i, (_, cells) in enumerate(tables.get("table-rotation", [])):
        for j in range(3):
            near(cells[j], report["rotation_matrix"][i][j], f"{name} R{i + 1}{j + 1}")
    for i, (_, cells) in enumerate(tables.get("table-matrice", [])):
        for j in range(4):
            near(cells[j], report["transformation"]["matrix_4x4"][i][j], f"{name} M{i}{j}")

    correlation = report["correlation"]
    rows = tables.get("table-correlations", [])
    check(len(rows) == len(correlation), f"{name}: {len(rows)} correlation rows")
    for i, (_, cells) in enumerate(rows):
        for j, value in enumerate(correlation[i]):
            near(cells[1 + j], value, f"{name} correlation {i} {j}")

    points = report["common_points"]
    apriori = report["global_test"] is not None
    for table in ("table-residus", "table-tests", "table-erreurs"):
        check(len(tables.get(table, [])) == len(points),
              f"{name}: {len(tables.get(table, []))} rows in {table}, {len(points)} points")
    for point, residus, tests, errors in zip(points, tables["table-residus"],
                                             tables["table-tests"], tables["table-erreurs"]):
        what = f"{name} {point['name']}"
        test = point.get("test")
        expected_class = ("rejete" if point["status"] == "rejected"
                          else "signale" if test and test["significant"] else "")
        for row in (residus, tests, errors):
            check(row[0] == expected_class, f"{what}: row class {row[0]!r}")
            check(row[1][0] == point["name"], f"{what}: name {row[1][0]!r}")
        cells = residus[1]
        for c in range(3):
            near(cells[2 + c], point["residual_mm"][c], f"{what} D{'XYZ'[c]}")
            near(cells[6 + c], point.get("redundancy_numbers", [None] * 3)[c], f"{what} r{c}")
            near(cells[9 + c], point.get("standardized_residuals", [None] * 3)[c], f"{what} w{c}")
        near(cells[5], point["dd_mm"], f"{what} DD")
        cells = tests[1]
        # With a-priori precision each test has its verdict after its p, and the point's
        # verdict closes the row: flagged when either test rejects.
        members = (["t_prio", "quantile_prio", "p_prio", "significant_prio"] if apriori else []) + \
            ["t_post", "quantile_post", "p_post"] + (["significant_post"] if apriori else [])
        for k, member in enumerate(members):
            if member.startswith("significant"):
                want = "\u2014" if not test else "rejet\u00e9" if test[member] else "accept\u00e9"
                check(cells[1 + k] == want, f"{what} {member}: {cells[1 + k]!r}")
            else:
                near(cells[1 + k], test[member] if test else None, f"{what} {member}")
        verdict = ("rejet\u00e9 (tol\u00e9rance)" if point["status"] == "rejected" else
                   "faute probable" if test["significant"] else "conforme")
        check(cells[1 + len(members)] == verdict, f"{what} verdict {cells[1 + len(members)]!r}")
        cells = errors[1]
        for c in range(3):
            near(cells[1 + c], test["gross_error_mm"][c] if test else None, f"{what} gross {c}")
            near(cells[4 + c], test["mdb_mm"][c] if test else None, f"{what} mdb {c}")
            near(cells[7 + c], point.get("loo_residual_mm", [None] * 3)[c], f"{what} loo {c}")
        near(cells[10], point.get("loo_dd_mm"), f"{what} loo DD")

    carried = report["carried_points"]
    rows = tables.get("table-transformes", [])
    check(len(rows) == min(len(carried), MAX_CARRIED_ROWS),
          f"{name}: {len(rows)} carried rows for {len(carried)} points")
    for point, (_, cells) in zip(carried, rows):
        what = f"{name} carried {point['name']}"
        check(cells[0] == point["name"], f"{what}: name {cells[0]!r}")
        for c in range(3):
            near(cells[1 + c], point["new_m"][c], f"{what} coordinate {c}")
            near(cells[4 + c], point["sigma_mm"][c], f"{what} sigma {c}")
        near(cells[7], point["ellipse"]["a_mm"], f"{what} a")
        near(cells[8], point["ellipse"]["b_mm"], f"{what} b")
        near(cells[9], point["ellipse"]["orientation_gon"], f"{what} orientation")


def check_cut_line(name, texts, total):
    """The line after a cut table counts the others and names the JSON report and the COO."""
    line = texts.get("reste")
    if total <= MAX_CARRIED_ROWS:
        check(line is None, f"{name}: a cut line for {total} points")
        return
    check(line is not None, f"{name}: no cut line")
    if line is not None:
        digits = re.sub(r"[\s\u202f]", "", line)
        check(str(total - MAX_CARRIED_ROWS) in digits, f"{name}: cut line {line!r}")
        check("site.json" in line and "site.COO" in line, f"{name}: cut line {line!r}")


def validate(path):
    """tidy's errors and warnings (HTML5); empty when there is none."""
    result = subprocess.run(["tidy", "-errors", "-quiet", "--show-warnings", "yes", path],
                            capture_output=True, text=True)
    return result.stderr.strip()


def run_kelvo(root, arguments):
    return subprocess.run([KELVO] + arguments, cwd=root, capture_output=True, text=True,
                          errors="replace")


def copy_example(work, example):
    folder = os.path.join(work, "examples", example)
    os.makedirs(folder)
    for file in ("project.nam", "site.ACT", "site.PAS", "site.sig"):
        source = os.path.join(SOURCE, "examples", example, file)
        if os.path.exists(source):
            shutil.copy(source, folder)
    return folder


def generated_project(work, carried):
    """Twelve common points over a 2 km site (the new system turned by 0.01 gon, shifted and
    scaled, with millimetre noise) and `carried` points to carry, on a grid inside it."""
    folder = os.path.join(work, "examples", "big")
    os.makedirs(folder)
    angle = 0.01 * math.pi / 200
    c, s, m = math.cos(angle), math.sin(angle), 1.000005
    active, passive = ["Generated site, 20000 points\n0.05\n"], []
    for i in range(12):
        x, y, z = 1000 + 150 * (i % 4) * 3.1, 1000 + 410 * (i // 4) * 1.7, 400 + 7 * i
        noise = ((i * 7) % 5 - 2) * 0.001
        passive.append(f"C{i:02d} {x:.4f} {y:.4f} {z:.4f}\n")
        active.append(f"C{i:02d} {m * (c * x + s * y) + 12.5 + noise:.4f} "
                      f"{m * (-s * x + c * y) - 7.25 - noise:.4f} {m * z + 0.3 + noise:.4f}\n")
    for k in range(carried):
        passive.append(f"N{k:05d} {1000 + (k % 200) * 7.0:.3f} {1000 + (k // 200) * 20.0:.3f} 420.000\n")
    with open(os.path.join(folder, "site.ACT"), "w") as f:
        f.writelines(active)
    with open(os.path.join(folder, "site.PAS"), "w") as f:
        f.writelines(passive)
    with open(os.path.join(folder, "project.nam"), "w") as f:
        f.write("examples/big/site\nACT\nexamples/big/site\nPAS\n")
    return folder


def check_report(name, folder, profile, pages=None):
    """Validation, console, tables against the JSON, page count; returns the DOM's tables."""
    html = os.path.join(folder, "site.html")
    report = json.load(open(os.path.join(folder, "site.json")))
    errors = validate(html)
    check(errors == "", f"{name}: tidy: {errors}")
    dom, console = dump_dom(html, profile)
    check(console == [], f"{name}: console messages {console}")
    parser = Tables()
    parser.feed(dom)
    if report["status"] == "success":
        check_tables(name, parser.tables, report)
        check_cut_line(name, parser.texts, len(report["carried_points"]))
        if pages is None:
            pages = expected_pages(len(report["common_points"]), len(report["iterations"]),
                                   min(len(report["carried_points"]), MAX_CARRIED_ROWS))
    printed = print_pdf(html, os.path.join(folder, "site.pdf"), profile)
    print(f"{name}: {printed} pages (expected {pages})")
    check(printed == pages, f"{name}: {printed} pages, expected {pages}")
    return parser


def main():
    with tempfile.TemporaryDirectory() as temp:
        profile = os.path.join(temp, "profile")
        for example, options in EXAMPLES:
            work = os.path.join(temp, example)
            folder = copy_example(work, example)
            result = run_kelvo(work, options + ["--report", "--json",
                                                f"examples/{example}/project.nam"])
            check(result.returncode == 0, f"{example}: exit code {result.returncode} {result.stderr}")
            check_report(example, folder, profile)

        # 20,000 carried points: 5,000 rows, then the line that counts the other 15,000.
        work = os.path.join(temp, "big")
        folder = generated_project(work, 20000)
        result = run_kelvo(work, ["--report", "--json", "examples/big/project.nam"])
        check(result.returncode == 0, f"big: exit code {result.returncode} {result.stderr}")
        # 12 common points and a few cycles: 1 + 1 + 3 + 1 + 97 + 1 + 1 (the carried points:
        # 50 rows, then 95 pages of 52, and the last 10 rows with the cut line).
        check(expected_pages(12, 3, MAX_CARRIED_ROWS) == 105, "the layout's arithmetic")
        check_report("big", folder, profile)

        # A failed computation: the error text, the active points, the warnings and the plot.
        work = os.path.join(temp, "failed")
        folder = copy_example(work, "oloc")
        with open(os.path.join(folder, "site.ACT"), encoding="latin-1") as f:
            lines = f.readlines()
        records = [i for i, line in enumerate(lines) if re.match(r"^PF1\d\d\s", line)]
        for i in records[2:]:
            lines[i] = "%" + lines[i]
        with open(os.path.join(folder, "site.ACT"), "w", encoding="latin-1") as f:
            f.writelines(lines)
        result = run_kelvo(work, ["--report", "--json", "examples/oloc/project.nam"])
        check(result.returncode == 6, f"failed: exit code {result.returncode}")
        # The run (with the error text), the active points, the warnings and the plot.
        parser = check_report("failed", folder, profile, pages=4)
        left = [line for line in lines if re.match(r"^[!?]?[A-Za-z]\w*\s+-?\d", line)]
        check(len(parser.tables.get("table-actifs", [])) == len(left),
              f"failed: {len(parser.tables.get('table-actifs', []))} active rows, {len(left)} points")

        # The console check sees a resource the policy refuses.
        html = os.path.join(temp, "oloc", "examples", "oloc", "site.html")
        spoiled = os.path.join(temp, "spoiled.html")
        with open(html) as f, open(spoiled, "w") as out:
            out.write(f.read().replace("</body>", '<img src="https://example.invalid/a.png" '
                                                  'alt=""></body>'))
        _, console = dump_dom(spoiled, profile)
        check(console != [], "an external image gives no console message")

    if FAILURES:
        print(f"{len(FAILURES)} failures")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
