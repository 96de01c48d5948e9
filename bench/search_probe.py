"""The tree and the timings of bench/compare-search.

make: a workspace root whose record "Order 1234" holds FILES files in
      folders of about 200, DOCUMENTS of them documents (text, mail, PDF,
      office) of which one in ten holds the word, and a few names that do.
time: the program on a private Xvfb display with a private session bus and
      a scratch HOME; keys go in through XTest, as a user's would. Ours is
      the time from just before the last key (Return) to the paint the
      program logs (VANTREL_SEARCH_PAINT_LOG: CLOCK_MONOTONIC, the clock of
      time.monotonic(), taken once the list's paint has run): "first" for
      the first paint with results, "last" for the first paint after the
      search ended. The tools run once per run on the same tree.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

from Xlib import X, XK, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup_probe import start_bus, start_xvfb  # noqa: E402
from records_probe import KEY_NAMES, press, window_of  # noqa: E402

LIMIT_S = 120.0
FILLER = ("steel beam delivered to the site on Monday, the roof panels follow next week; "
          "the site meeting moved to Thursday at nine. ")


def pdf(lines):
    """A small PDF whose text pdftotext reads: one page, Helvetica."""
    text = "BT /F1 11 Tf 50 780 Td 14 TL " + " ".join(
        "(%s) '" % line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") for line in lines) + " ET"
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> >> >>",
               "<< /Length %d >>\nstream\n%s\nendstream" % (len(text), text),
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i, body.encode("latin-1"))
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def docx(path, lines):
    body = "".join("<w:p><w:r><w:t>%s</w:t></w:r></w:p>" % line for line in lines)
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
                   'officedocument.wordprocessingml.document.main+xml"/></Types>')
        z.writestr("word/document.xml",
                   '<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/'
                   'wordprocessingml/2006/main"><w:body>%s</w:body></w:document>' % body)


def make(args):
    random.seed(1234)
    record = os.path.join(args.root, "Order 1234")
    os.makedirs(record)
    kinds = (".txt", ".eml", ".pdf", ".docx")
    for n in range(args.files):
        folder = os.path.join(record, "part %03d" % (n // 200), "sub %d" % (n % 200 // 50))
        if n % 200 == 0 or n % 50 == 0:
            os.makedirs(folder, exist_ok=True)
        holds = n % (args.files // args.documents * 10) == 0
        if n % (args.files // args.documents) == 0:
            kind = kinds[(n // (args.files // args.documents)) % len(kinds)]
            lines = [FILLER * 4, ("please book the %s for Tuesday" % args.word) if holds else FILLER]
            path = os.path.join(folder, "document %06d%s" % (n, kind))
            if kind == ".pdf":
                with open(path, "wb") as f:
                    f.write(pdf(lines))
            elif kind == ".docx":
                docx(path, lines)
            else:
                with open(path, "w") as f:
                    if kind == ".eml":
                        f.write("From: site@example.com\nSubject: site %d\n\n" % n)
                    f.write("\n".join(lines) + "\n")
            continue
        name = "%s %06d.dat" % (args.word.capitalize() if n % 9973 == 0 else "record", n)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"x" * (n % 64))


def timed(command, **kw):
    t0 = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
    return (time.monotonic() - t0) * 1000.0


def logged(log_path, after_line, kind, words):
    try:
        with open(log_path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return None
    for line in lines[after_line:]:
        stamp, what, rows, text = line.split("\t", 3)
        if what == kind and text == words:
            return float(stamp), int(rows)
    return None


def line_count(path):
    try:
        with open(path, encoding="utf-8") as f:
            return len(f.read().splitlines())
    except FileNotFoundError:
        return 0


def timing(args):
    xvfb, display_name = start_xvfb()
    bus, bus_address = start_bus()
    home = tempfile.mkdtemp(prefix="home-", dir=args.scratch)
    runtime = tempfile.mkdtemp(prefix="run-", dir=args.scratch)
    paint_log = os.path.join(args.scratch, "paints.log")
    stall_log = os.path.join(args.scratch, "stalls.log")
    env = dict(os.environ, DISPLAY=display_name, DBUS_SESSION_BUS_ADDRESS=bus_address, HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_STATE_HOME=os.path.join(home, ".local", "state"), XDG_RUNTIME_DIR=runtime,
               QT_QPA_PLATFORM="xcb", VANTREL_SEARCH_PAINT_LOG=paint_log, VANTREL_STALL_LOG=stall_log)
    for key in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "AT_SPI_BUS_ADDRESS"):
        env.pop(key, None)
    record = os.path.join(args.root, "Order 1234")
    pdfs = [os.path.join(here, n) for here, _, names in os.walk(record) for n in names if n.endswith(".pdf")]
    log = tempfile.TemporaryFile(dir=args.scratch)
    process = subprocess.Popen([args.ours], env=env, stdout=log, stderr=subprocess.STDOUT)
    results = {"names": [], "contents": []}
    firsts = []
    tools = {"find": [], "grep": [], "rg": [], "pdftotext": []}
    rows = {}
    try:
        d = display.Display(display_name)
        deadline = time.monotonic() + 20
        window = None
        while window is None:
            if time.monotonic() > deadline or process.poll() is not None:
                log.seek(0)
                raise SystemExit("no window; the program said:\n" + log.read().decode(errors="replace")[-2000:])
            window = window_of(d, process.pid)
            time.sleep(0.05)
        time.sleep(3)
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        d.sync()
        searching_from = time.monotonic()
        press(d, "f", ("Control_L",))
        time.sleep(0.3)
        for ch in args.word:
            press(d, ch)
        names_only = False
        for run in range(2 * (args.runs + 1)):  # names then contents; the first of each warms up
            want_names = run % 2 == 0
            if want_names != names_only:
                # The "Names only" switch by its key, then Ctrl+F for the line.
                press(d, "n", ("Alt_L",))
                press(d, "f", ("Control_L",))
                names_only = want_names
                # The switch starts a search of its own: let it end first.
                time.sleep(3)
            before = line_count(paint_log)
            t0 = time.monotonic()
            press(d, "Return")
            last = first = None
            while last is None:
                if time.monotonic() - t0 > LIMIT_S:
                    try:
                        with open(paint_log) as f:
                            told = f.read()[-1000:]
                    except FileNotFoundError:
                        told = "(nothing logged)"
                    raise SystemExit("no paint of the search's end; the paint log:\n" + told)
                time.sleep(0.002)
                first = first or logged(paint_log, before, "first", args.word)
                last = logged(paint_log, before, "last", args.word)
            kind = "names" if want_names else "contents"
            if run >= 2:
                results[kind].append(last[0] - t0 * 1000.0)
                if first:
                    firsts.append(first[0] - t0 * 1000.0)
            rows[kind] = last[1]
        stalls = []
        try:
            with open(stall_log) as f:
                for line in f:
                    end, ms = line.split()
                    if int(end) / 1000.0 > searching_from:
                        stalls.append(int(ms))
        except FileNotFoundError:
            pass
        for _ in range(args.runs):
            tools["find"].append(timed(["find", record, "-iname", "*%s*" % args.word]))
            tools["grep"].append(timed(["grep", "-rli", args.word, record]))
            if shutil.which("rg"):
                tools["rg"].append(timed(["rg", "-li", args.word, record]))
        if shutil.which("pdftotext"):
            t0 = time.monotonic()
            for path in pdfs:
                subprocess.run("pdftotext %s - | grep -qi %s" % (subprocess.list2cmdline([path]), args.word),
                               shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            tools["pdftotext"].append((time.monotonic() - t0) * 1000.0)

        def med(values):
            return statistics.median(values) if values else float("nan")
        print("%d files below the record, word %r, %d runs, medians (ms)" % (args_files(record), args.word, args.runs))
        print("names:    ours %8.1f (%d found)   find -iname %8.1f   ratio %.2f" % (
            med(results["names"]), rows.get("names", 0), med(tools["find"]),
            med(results["names"]) / max(med(tools["find"]), 1e-9)))
        print("contents: ours %8.1f (%d found)   grep -rli   %8.1f   ratio %.2f   rg -li %s" % (
            med(results["contents"]), rows.get("contents", 0), med(tools["grep"]),
            med(results["contents"]) / max(med(tools["grep"]), 1e-9),
            "%.1f" % med(tools["rg"]) if tools["rg"] else "not installed"))
        # Ours reads the PDFs within the contents search (with the text,
        # mail and office documents and every name): its time over the loop
        # bounds the PDF ratio from above.
        loop = med(tools["pdftotext"]) if tools["pdftotext"] else float("nan")
        print("PDFs:     pdftotext loop over %d PDFs %.1f; ours (the whole contents search) %.1f; ratio at most %.2f" % (
            len(pdfs), loop, med(results["contents"]), med(results["contents"]) / max(loop, 1e-9)))
        print("first result painted after the last key: %.1f" % med(firsts))
        print("longest stall while searching: %d ms" % (max(stalls) if stalls else 0))
        print("ratio ours/find (names): %.2f" % (med(results["names"]) / max(med(tools["find"]), 1e-9)))
    finally:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        for helper in (bus, xvfb):
            helper.terminate()
            helper.wait()
        shutil.rmtree(home, ignore_errors=True)


def args_files(record):
    return sum(len(names) for _, _, names in os.walk(record))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="step", required=True)
    m = sub.add_parser("make")
    m.add_argument("--root", required=True)
    m.add_argument("--files", type=int, default=100000)
    m.add_argument("--documents", type=int, default=2000)
    m.add_argument("--word", default="crane")
    t = sub.add_parser("time")
    t.add_argument("--ours", required=True)
    t.add_argument("--root", required=True)
    t.add_argument("--word", default="crane")
    t.add_argument("--runs", type=int, default=3)
    t.add_argument("--scratch", required=True)
    args = parser.parse_args()
    if args.step == "make":
        make(args)
    else:
        timing(args)


if __name__ == "__main__":
    main()
