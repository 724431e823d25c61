#!/usr/bin/python3
"""The playground in a real headless Chromium, compared with the native program.

    /usr/bin/python3 playground/tests/browser_test.py --site build-wasm/site --native build-test
        [--screenshot FILE] [unittest options]

--site is the static folder that the wasm preset builds; --native a native build folder with
modalrepl and playground/sessionjson (the page's description of a session, computed by the
natively compiled library). The test serves the folder on 127.0.0.1 itself and stops the
server when it is done. It needs Debian's chromium, chromium-driver and python3-selenium,
which only Debian's Python sees: run it with /usr/bin/python3.
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

OPTIONS = None  # set from the command line before the tests run

# Sessions whose whole output the page must show exactly as the program prints it, and whose
# description must be what the natively compiled library gives.
SESSIONS = [
    "p & [a]q;\n~p | q & r;\n",
    "$goal = p -> []q;\n$goal & r;\nRETURN ~$goal;\ns;\n",
    "p; /* a comment\n      over two lines */ q; // up to the end of the line\nr;\n# s;\nt;\n",
    "~p & q | r -> s <-> t;\np -> q -> r;\np <-> q <-> r;\n(p <-> q) <-> r;\n",
    "[]p; [1]p; [a]p; []a p; [3]p; []3 p;\n<>p; <1>p; <b>p; <>b p; <7>p; <>7 p; [4294967297]p;\n",
    "[]a;\n[]a & p;\n<>a ~p;\n[]3;\nTRUE; true; FALSE; false; True;\n",
    "$x;\n$x = p;\n$x = $x & q;\n$x;\n$X;\n$y = ~$x;\n$x = r;\n$y | $x;\n",
    "NNF(~(p & []q));\nNNF(p -> <a>q);\nNNF(~(p <-> q));\nNNF(~~TRUE) & NNF(~FALSE);\n",
    "p q r;\ns;\n(p & ) | q;\nNNF(p & ) & q;\np % q;\nt;\n",
    "&;\n&;\np;\n&;\n~p q;\n~~p q;\nr;\n",
    "&" * 101 + ";\nq;\n",
    "p &",
    "caf\u00e9 & p;\nq;\n",
    "",
    "#",
]

# Errors and where the page must mark them: (session, [(line, column, marked text)]).
# Columns count bytes, a tab as one.
MARKS = [
    ("p q;\n", [(1, 3, "q")]),
    ("s;\n(p & ) | q;\n", [(2, 6, ")")]),
    ("\tp   q;", [(1, 6, "q")]),
    ("p;\n\n   [a]]q;\n", [(3, 7, "]")]),
    ("/* one\n two */ p\n  <-> q <-> r;", [(3, 9, "<->")]),
    ("p &", [(1, 4, "")]),
    ("caf\u00e9 % p;\nq q;", [(1, 4, "\u00e9"), (2, 3, "q")]),
    ("longname_1 & RETURN;", [(1, 14, "RETURN")]),
    # Columns count bytes: the two of the é in the comment put q at column 15.
    ("p; /* \u00e9 */ p q;", [(1, 15, "q")]),
]

# A small formula and its tree's labels in prefix order.
TREES = [
    ("p & [a]~q -> <>3 r;", ["->", "&", "p", "[a]", "~", "q", "<#3>", "r"]),
    ("NNF(~(p | [b]q)) <-> TRUE;", ["<->", "&", "~", "p", "<b>", "~", "q", "TRUE"]),
    ("$x = p; ($x & $x) | []$x;", ["|", "&", "p", "p", "[#1]", "p"]),
]

TRACED = [
    "p & [a]q;\n",
    "(p & ) | q;\nRETURN r;\n",
    "p q r;\n&;\np;\n",
]


def run(program, text, *args):
    done = subprocess.run([program, *args], input=text.encode(), stdout=subprocess.PIPE,
                          check=True, timeout=60)
    return done.stdout.decode()


def nativeoutput(text):
    return run(os.path.join(OPTIONS.native, "modalrepl"), text)


def nativedescription(text, tracelevel=0):
    program = os.path.join(OPTIONS.native, "playground", "sessionjson")
    return json.loads(run(program, text, str(tracelevel)))


def freeport():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Playground(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for program in ("modalrepl", os.path.join("playground", "sessionjson")):
            path = os.path.join(OPTIONS.native, program)
            if not os.access(path, os.X_OK):
                raise RuntimeError(f"{path} is missing: build the native tests first "
                                   "(cmake --preset test && cmake --build --preset test)")
        cls.port = freeport()
        cls.server = subprocess.Popen(
            [sys.executable, "-m", "http.server", str(cls.port), "--bind", "127.0.0.1",
             "--directory", OPTIONS.site],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.base = f"http://127.0.0.1:{cls.port}/index.html"
        try:
            cls.waitforserver()
            cls.profile = tempfile.mkdtemp(prefix="playground-chromium-")
            cls.driver = cls.startbrowser(cls.profile)
        except BaseException:
            cls.server.terminate()
            cls.server.wait()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.terminate()
        cls.server.wait(timeout=10)
        shutil.rmtree(cls.profile, ignore_errors=True)

    @classmethod
    def waitforserver(cls):
        deadline = time.monotonic() + 20
        while True:
            try:
                with urllib.request.urlopen(cls.base, timeout=2) as page:
                    if page.status == 200:
                        return
            except OSError:
                if time.monotonic() > deadline or cls.server.poll() is not None:
                    raise
            time.sleep(0.1)

    @staticmethod
    def startbrowser(profile):
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", f"--user-data-dir={profile}", "--window-size=1280,900"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)

    # ---------------------------------------------------------------------------------------

    def setUp(self):
        self.driver.set_window_size(1280, 900)

    def tearDown(self):
        # Whatever a test did, the page must not have logged an error.
        errors = [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [], "the page logged errors")

    def open(self, query=""):
        self.driver.get(self.base + query)
        self.waitforresult()

    def script(self, code, *args):
        return self.driver.execute_script(code, *args)

    def session(self):
        return self.driver.find_element(By.ID, "session")

    def waitforresult(self):
        """Waits until the page shows the result for what the text area holds now."""
        condition = """
            const s = window.playgroundState;
            return s !== undefined && s.text === document.getElementById('session').value &&
                s.tracelevel === document.getElementById('tracelevel').value;"""
        try:
            WebDriverWait(self.driver, 30, poll_frequency=0.05).until(
                lambda d: d.execute_script(condition))
        except TimeoutException:
            status = self.driver.find_element(By.ID, "status").text
            self.fail(f"no result for the session; the status line says: {status}")

    def type(self, text):
        """Replaces the session by typing it, key by key, as a user would. A tab cannot be
        typed (the key moves on to the next control), so a text with one is pasted."""
        if "\t" in text or len(text) > 200:
            self.settext(text)
            return
        area = self.session()
        area.click()
        area.send_keys(Keys.CONTROL, "a")
        area.send_keys(Keys.DELETE)
        if text:
            area.send_keys(text)
        self.waitforresult()
        self.assertEqual(area.get_property("value"), text)

    def settext(self, text):
        """Replaces the session at once, as a paste would."""
        self.script("""
            const area = document.getElementById('session');
            area.value = arguments[0];
            area.dispatchEvent(new Event('input'));""", text)
        self.waitforresult()

    def result(self):
        return self.script("return window.playgroundState.result;")

    def text(self, element_id):
        return self.script("return document.getElementById(arguments[0]).textContent;",
                           element_id)

    # ---------------------------------------------------------------------------------------

    def test_output_and_description_are_the_programs(self):
        self.open()
        for text in SESSIONS:
            with self.subTest(session=text):
                self.type(text)
                self.assertEqual(self.text("output"), nativeoutput(text))
                self.assertEqual(self.result(), nativedescription(text))
                # Each card shows the formula that its echo printed.
                cards = self.script("""
                    return [...document.querySelectorAll('#commands .command')].map(card =>
                        [...card.querySelectorAll('dd')].map(dd => dd.textContent));""")
                commands = self.result()["commands"]
                echoed = [c["prefix"] for c in commands]
                self.assertEqual([card[:4] for card in cards],
                                 [[c["prefix"], c["infix"], c["nnfinfix"], c["nnf"]]
                                  for c in commands])
                printed = [line.split("formula: ", 1)[1] if "formula: " in line
                           else line.split("returning ", 1)[1].split("parser returned")[0]
                           for line in nativeoutput(text).splitlines()
                           if line.startswith("    formula: ") or "returning " in line]
                self.assertEqual(echoed, printed)
                self.assertinfixreadsback(commands)

    def assertinfixreadsback(self, commands):
        """The infix forms, typed into the program, give the same formulas again. A
        placeholder for an error has no infix form that the program reads."""
        readable = [c for c in commands if not any(
            mark in c["prefix"] for mark in ("< ERROR >", "< NOT FOUND >", "< wrong NNF >"))]
        if not readable:
            return
        typed = "".join(f'{c["infix"]};\n{c["nnfinfix"]};\n' for c in readable)
        echoes = [line for line in nativeoutput(typed).splitlines()
                  if line.startswith("    formula: ")]
        self.assertEqual(echoes, [f"    formula: {form}" for c in readable
                                  for form in (c["prefix"], c["nnf"])], typed)

    def test_errors_are_marked_where_they_are(self):
        self.open()
        for text, expected in MARKS:
            with self.subTest(session=text):
                self.type(text)
                marks = self.script("""
                    const backdrop = document.getElementById('backdrop');
                    return [...backdrop.querySelectorAll('mark')].map(mark => {
                        const before = document.createRange();
                        before.setStart(backdrop, 0);
                        before.setEndBefore(mark);
                        return [Number(mark.dataset.line), Number(mark.dataset.column),
                                mark.textContent, before.toString()];
                    });""")
                self.assertEqual([m[:3] for m in marks], [list(e) for e in expected])
                for line, column, _, before in marks:
                    # The mark stands after exactly the text before that line and column.
                    lines = before.split("\n")
                    self.assertEqual(len(lines), line)
                    self.assertEqual(len(lines[-1].encode()), column - 1)
                    self.assertTrue(text.startswith(before))
                self.assertmarkgeometry()
                # The list names the same places, with the program's own messages.
                listed = self.script("""
                    return [...document.querySelectorAll('#errors li:not(.none)')].map(li =>
                        [li.querySelector('.place').textContent,
                         li.querySelector('.message').textContent, li.className]);""")
                loud = [m for place, m, kind in listed if kind == "syntax"]
                printed = [line for line in nativeoutput(text).splitlines()
                           if line.startswith("unexpected ")]
                self.assertEqual(loud, printed)
                self.assertEqual([place for place, _, _ in listed],
                                 [f"line {line}, column {column}" for line, column, _ in expected])

    def assertmarkgeometry(self):
        """Each mark is drawn over the character it marks in the text area above it."""
        boxes = self.script("""
            const area = document.getElementById('session');
            const style = getComputedStyle(area);
            const probe = document.createElement('span');
            probe.textContent = 'x'.repeat(100);
            document.getElementById('backdrop').append(probe);
            const width = probe.getBoundingClientRect().width / 100;
            probe.remove();
            const box = area.getBoundingClientRect();
            const text = area.value;
            return [...document.querySelectorAll('#backdrop mark')].map(mark => {
                const r = mark.getClientRects()[0];
                return {left: r.left - box.left - parseFloat(style.paddingLeft) -
                              parseFloat(style.borderLeftWidth),
                        top: r.top - box.top - parseFloat(style.paddingTop),
                        lineheight: parseFloat(style.lineHeight), width,
                        line: Number(mark.dataset.line), before: (() => {
                            const range = document.createRange();
                            range.setStart(document.getElementById('backdrop'), 0);
                            range.setEndBefore(mark);
                            const lines = range.toString().split('\\n');
                            return lines[lines.length - 1];
                        })()};
            });""")
        for box in boxes:
            # Characters before the mark on its line, tabs to the next multiple of 8.
            columns = 0
            for c in box["before"]:
                columns = (columns // 8 + 1) * 8 if c == "\t" else columns + 1
            self.assertAlmostEqual(box["left"], columns * box["width"], delta=1.5)
            self.assertAlmostEqual(box["top"], (box["line"] - 1) * box["lineheight"],
                                   delta=box["lineheight"] / 2)

    def test_tree_labels(self):
        self.open()
        for text, labels in TREES:
            with self.subTest(session=text):
                self.type(text)
                drawn = self.script("""
                    const svgs = document.querySelectorAll('#commands svg.tree');
                    const svg = svgs[svgs.length - 1];
                    const nodes = [...svg.querySelectorAll('g.node')];
                    return {labels: nodes.map(g => g.querySelector('text').textContent),
                            tops: nodes.map(g => g.querySelector('rect').getBBox().y),
                            edges: svg.querySelectorAll('g.edges line').length};""")
                self.assertEqual(drawn["labels"], labels)
                self.assertEqual(drawn["edges"], len(labels) - 1)
                self.assertEqual(drawn["tops"][0], min(drawn["tops"]))

    def test_tree_hints_name_operators_and_agents(self):
        self.open()
        self.type("<>b ~p -> q;")
        hints = self.script("""
            return [...document.querySelectorAll('#commands svg.tree g.node > title')]
                .map(t => t.textContent);""")
        self.assertEqual(hints, ["implication", "diamond of agent b", "negation", "variable p",
                                 "variable q"])

    def test_trace_matches_the_library(self):
        self.open()
        select = Select(self.driver.find_element(By.ID, "tracelevel"))
        for level in (1, 2, 3):
            select.select_by_value(str(level))
            for text in TRACED:
                with self.subTest(level=level, session=text):
                    self.settext(text)
                    native = nativedescription(text, level)
                    self.assertEqual(self.text("trace"), native["trace"])
                    self.assertFalse(native["tracecut"])
        # The deeper level shows more of the same run.
        self.assertGreater(len(nativedescription(TRACED[0], 3)["trace"]),
                           len(nativedescription(TRACED[0], 1)["trace"]))
        select.select_by_value("0")
        self.waitforresult()
        self.assertEqual(self.text("trace"), "")

    def test_link_round_trip(self):
        self.open("?f=p%20%26%20%5Ba%5Dq%3B")
        self.assertEqual(self.session().get_property("value"), "p & [a]q;")
        self.assertIn("    formula: &( p, [ a ]( q ) )\n", self.text("output"))
        entries = self.script("return history.length;")
        area = self.session()
        area.send_keys(Keys.CONTROL, Keys.END)
        area.send_keys("\n$x = p | r; <>$x;")
        self.waitforresult()
        typed = "p & [a]q;\n$x = p | r; <>$x;"
        self.assertEqual(self.script("return history.length;"), entries)
        query = urllib.parse.urlparse(self.driver.current_url).query
        self.assertEqual(urllib.parse.parse_qs(query)["f"], [typed])
        self.assertEqual(self.driver.find_element(By.ID, "share").get_property("value"),
                         self.driver.current_url)
        self.driver.refresh()
        self.waitforresult()
        self.assertEqual(self.session().get_property("value"), typed)
        self.assertEqual(self.text("output"), nativeoutput(typed))
        # An empty session leaves no query behind.
        self.type("")
        self.assertEqual(urllib.parse.urlparse(self.driver.current_url).query, "")

    def test_keyboard_alone(self):
        self.open()
        # Ctrl+Enter reads at once, without the pause after typing.
        self.script("""
            const area = document.getElementById('session');
            area.value = 'p q;\\nr;';
            area.focus();""")
        self.session().send_keys(Keys.CONTROL, Keys.ENTER)
        self.waitforresult()
        self.assertEqual(self.session().get_property("value"), "p q;\nr;")
        # Tab reaches the error's place, and Enter on it puts the caret there.
        place = self.driver.find_element(By.CSS_SELECTOR, "#errors .place")
        for _ in range(10):
            self.driver.switch_to.active_element.send_keys(Keys.TAB)
            if self.driver.switch_to.active_element == place:
                break
        self.assertEqual(self.driver.switch_to.active_element, place)
        place.send_keys(Keys.ENTER)
        self.assertEqual(self.driver.switch_to.active_element, self.session())
        self.assertEqual(self.script("return document.getElementById('session').selectionStart;"), 2)

    def test_every_control_is_labelled(self):
        self.open()
        unnamed = self.script("""
            return [...document.querySelectorAll('textarea, select, input, button')].filter(e => {
                const label = e.id && document.querySelector(`label[for="${e.id}"]`);
                return !(label && label.textContent.trim()) && !e.getAttribute('aria-label') &&
                    !e.textContent.trim();
            }).map(e => e.outerHTML);""")
        self.assertEqual(unnamed, [])

    def test_phone_width(self):
        self.driver.set_window_size(390, 844)
        self.open()
        self.type("p & [a]q -> <>b r;\n(p & ) | q;")
        overflow = self.script("""
            return document.documentElement.scrollWidth - document.documentElement.clientWidth;""")
        self.assertLessEqual(overflow, 0)
        columns = self.script("""
            const input = document.getElementById('input-panel').getBoundingClientRect();
            const results = document.getElementById('results-panel').getBoundingClientRect();
            return [input.left, results.left, results.top >= input.bottom];""")
        self.assertEqual(columns[0], columns[1])
        self.assertTrue(columns[2])
        self.driver.save_screenshot(OPTIONS.screenshot.replace(".png", "-phone.png"))

    def test_screenshot(self):
        self.driver.set_window_size(1280, 1000)
        self.open("?f=" + urllib.parse.quote(
            "// Edit the commands: the results follow.\n$goal = p -> [a]q;\n"
            "~($goal | <>b s);\n(p & ) | q;\n"))
        self.driver.save_screenshot(OPTIONS.screenshot)
        with open(OPTIONS.screenshot, "rb") as picture:
            self.assertEqual(picture.read(8), b"\x89PNG\r\n\x1a\n")
        # Not a test of speed: what it took, for the record.
        first = self.script("return window.playgroundState.firstresult;")
        sizes = {name: os.path.getsize(os.path.join(OPTIONS.site, name))
                 for name in ("modal.wasm", "modal.js")}
        print(f"\nplayground: first result {first:.0f} ms after the page started loading; "
              f"modal.wasm {sizes['modal.wasm']} bytes, modal.js {sizes['modal.js']} bytes; "
              f"screenshot in {OPTIONS.screenshot}", file=sys.stderr)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--site", required=True, help="the static folder of the playground")
    parser.add_argument("--native", required=True, help="a native build folder")
    parser.add_argument("--screenshot", default=os.path.join(tempfile.gettempdir(),
                                                             "playground.png"))
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.site = os.path.abspath(OPTIONS.site)
    OPTIONS.native = os.path.abspath(OPTIONS.native)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
