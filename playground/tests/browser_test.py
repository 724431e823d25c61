#!/usr/bin/python3
"""The playground in a real headless Chromium, compared with the native program.

    /usr/bin/python3 playground/tests/browser_test.py --site build-wasm/site --native build-wasm/native
        [--screenshot FILE] [unittest options]

--site is the static folder that the wasm preset builds; --native a native build folder with
modalrepl and playground/sessionjson (the page's description of a session, computed by the
natively compiled library). The test serves the folder on 127.0.0.1 itself and stops the
server when it is done. It needs Debian's chromium, chromium-driver and python3-selenium,
which only Debian's Python sees: run it with /usr/bin/python3.
"""

import argparse
import json
import random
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

def nested_equivalences(n):
    text = "p0"
    for i in range(1, n + 1):
        text = f"({text} <-> p{i})"
    return text + ";"


# Sessions that a page could choke on, as JavaScript expressions that make their text in the
# page itself (a text handed over by the driver would cost the page as much as reading it),
# and whether they come as a paste.
HOSTILE = [
    # The 280-byte session, and the same with its formula echoed (2^20 leaves) and normalised.
    ("doubling", "'$x = $x & $x;\\n'.repeat(20)", False),
    ("doubling, echoed", "'$x = p;\\n' + '$x = $x & $x;\\n'.repeat(20) + '$x;\\nNNF(~$x);\\n'", False),
    ("10^6 conjunctions", "'p' + ' & p'.repeat(1e6) + ';'", True),
    ("10^6 commands", "'p & q;\\n'.repeat(1e6)", True),
    ("3*10^5 errors", "'& ;\\n'.repeat(3e5)", True),
    ("26 nested <->", repr(nested_equivalences(26)), False),
]

# Two trees of about 2,000 nodes: a chain 1,000 deep and a wide one built from balanced
# halves (2^(k+1) - 1 nodes for k doublings): 1023 + 511 + 255 + 127 + 63 + 15 + 5 + 1.
CHAIN = " & ".join(f"p{i}" for i in range(1000)) + ";"
WIDE = ("$a = p;\n" + "".join(f"$a{k} = $a; $a = $a & $a;\n" for k in range(10)) +
        "~(((($a9 & $a8) & $a7) & $a6) & ($a5 & $a3));\n")

def randomcnf(variables, seed=1):
    """Random clauses of three literals at the ratio where they are hardest (4.26 clauses per
    variable), behind a diamond: with 250 variables the decider needs far longer than a test
    waits, in little memory. (Pigeonholes are no longer hard: the decider counts them.)"""
    rng = random.Random(seed)
    clauses = []
    for _ in range(int(4.26 * variables)):
        chosen = rng.sample(range(1, variables + 1), 3)
        clauses.append("(" + " | ".join(("~" if rng.random() < 0.5 else "") + f"x{v}"
                                         for v in chosen) + ")")
    return f"<a>({' & '.join(clauses)})"


def holds(formula, model, world):
    """The truth of a formula (as the JSON notation writes it) at a world of a model, by the
    definition of truth in a Kripke model; the test's own, not the library's."""
    # Small formulas: recursion is fine here.
    def value(f, w):
        op, args = f["op"], f.get("args", [])
        if op == "var":
            return f["name"] in model["true"][w]
        if op in ("true", "false"):
            return op == "true"
        if op == "not":
            return not value(args[0], w)
        if op in ("and", "or", "imp", "equiv"):
            a, b = value(args[0], w), value(args[1], w)
            return {"and": a and b, "or": a or b, "imp": (not a) or b, "equiv": a == b}[op]
        agent = f["agent"]
        name = f"#{agent}" if isinstance(agent, int) else agent
        seen = [value(args[0], v) for u, v in model["edges"].get(name, []) if u == w]
        return all(seen) if op == "box" else any(seen)
    return value(formula, world)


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
                raise RuntimeError(f"{path} is missing: the wasm build makes it "
                                   "(cmake --build --preset wasm)")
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
            return s !== undefined && s.text === s.session() &&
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

    # ---------------------------------------------------------------------------------------
    # Hostile input, long texts and failures.

    def longestpause(self, expression, paste):
        """Puts the text that `expression` makes into the session, as a paste or as typing
        does, waits for its result, and returns the longest time in milliseconds that the
        page's main thread was busy meanwhile: the longest task that the browser reports,
        or the longest gap between two animation frames, whichever is longer."""
        self.settext("")
        self.script("""
            const watch = window.watch = {longest: 0, frames: 0, last: performance.now()};
            watch.observer = new PerformanceObserver((list) => {
                for (const e of list.getEntries()) watch.longest = Math.max(watch.longest, e.duration);
            });
            watch.observer.observe({type: 'longtask'});
            const frame = (now) => {
                watch.longest = Math.max(watch.longest, now - watch.last);
                watch.last = now;
                if (!watch.stopped) requestAnimationFrame(frame);
            };
            requestAnimationFrame(frame);""")
        self.script("""
            const text = eval(arguments[0]);
            const area = document.getElementById('session');
            if (arguments[1]) {
                area.focus();
                area.select();
                const data = new DataTransfer();
                data.setData('text/plain', text);
                const paste = new ClipboardEvent('paste', {clipboardData: data, cancelable: true});
                if (area.dispatchEvent(paste)) document.execCommand('insertText', false, text);
            } else {
                area.value = text;
                area.dispatchEvent(new Event('input'));
            }""", expression, paste)
        self.waitforresult()
        # The frames after the result, where the page lays out what it put in.
        time.sleep(0.5)
        return self.script("""
            const watch = window.watch;
            watch.stopped = true;
            watch.observer.takeRecords().forEach(e => { watch.longest = Math.max(watch.longest, e.duration); });
            watch.observer.disconnect();
            return watch.longest;""")

    def test_hostile_sessions_never_block_the_page(self):
        self.open()
        # What the page takes for a session that it is meant for, many cards of small
        # formulas, on this machine and at this moment: the bound for the others scales
        # with it, so that a slow or busy machine does not fail the test, but a stall still
        # does. The longest of a few runs, since a busy machine pauses at random.
        usual = max(self.longestpause("'p & [a]q -> <>r;\\n'.repeat(400)", False) for _ in range(3))
        bound = max(100, 3 * usual)
        pauses = {}
        for name, expression, paste in HOSTILE:
            with self.subTest(session=name):
                pauses[name] = self.longestpause(expression, paste)
                self.assertLess(pauses[name], bound, f"{usual:.0f} ms for the usual session")
                result = self.result()
                self.assertIsNone(self.script("return window.playgroundState.failure;"))
                if name == "26 nested <->":
                    # Counted, not built: too large to show, and the rest is there.
                    command = result["commands"][0]
                    self.assertGreater(command["nnfnodes"], 100000)
                    self.assertIsNone(command["nnf"])
                    self.assertEqual(command["nodes"], 53)
                if name == "doubling, echoed":
                    self.assertTrue(result["outputcut"])
                    self.assertTrue(all(c["prefixcut"] and c["infixcut"] and c["nnf"] is None
                                        for c in result["commands"]))
                    self.assertEqual(self.script(
                        "return document.querySelectorAll('#commands .cut button').length;"), 8)
                if paste and name != "10^6 conjunctions":
                    # Too many lines for the text area: it shows the beginning, read-only.
                    shown = self.script("""
                        const area = document.getElementById('session');
                        return [area.readOnly, area.value.split('\\n').length,
                                window.playgroundState.session().length,
                                document.getElementById('toolong').hidden];""")
                    self.assertEqual(shown[:2], [True, 1001])
                    self.assertGreater(shown[2], 10 ** 6)
                    self.assertFalse(shown[3])
        print(f"\nplayground: longest main-thread pause {', '.join(f'{n} {ms:.0f} ms' for n, ms in pauses.items())}; "
              f"{usual:.0f} ms for 400 small formulas", file=sys.stderr)

    def whole(self, button):
        """The text that a cut text's 'Open all' button opens."""
        before = self.driver.window_handles
        self.script("window.playgroundState.wholeurl = null;")
        button.click()
        WebDriverWait(self.driver, 30).until(
            lambda d: d.execute_script("return window.playgroundState.wholeurl;"))
        opened = [w for w in self.driver.window_handles if w not in before]
        self.assertEqual(len(opened), 1)
        main = self.driver.current_window_handle
        self.driver.switch_to.window(opened[0])
        self.driver.close()
        self.driver.switch_to.window(main)
        return self.driver.execute_async_script("""
            fetch(window.playgroundState.wholeurl).then(r => r.text()).then(arguments[0]);""")

    def test_cut_texts_open_in_full(self):
        self.open()
        text = "$x = p & [a]q;\n" + "$x = $x | $x;\n" * 8 + "$x;\n"
        self.settext(text)
        result = self.result()
        native = nativedescription(text)
        self.assertEqual(result, native)
        command = result["commands"][0]
        self.assertTrue(command["prefixcut"] and command["infixcut"])
        buttons = self.driver.find_elements(By.XPATH, "//article[1]//button[text()='Open all']")
        self.assertEqual(len(buttons), 4)
        for button, what in zip(buttons, ("prefix", "infix", "nnfinfix", "nnf")):
            with self.subTest(text=what):
                full = json.loads(run(os.path.join(OPTIONS.native, "playground", "sessionjson"),
                                      text, "0", what, "0"))
                self.assertFalse(full["cut"])
                self.assertEqual(self.whole(button), full["text"])
                self.assertTrue(full["text"].startswith(command[what]))
        # The program output, cut too when a formula is long enough.
        self.settext(text + "$x = $x & $x;\n" * 5 + "$x;\n")
        self.assertTrue(self.result()["outputcut"])
        button = self.driver.find_element(By.CSS_SELECTOR, "#output .cut button")
        self.assertEqual(self.whole(button), nativeoutput(text + "$x = $x & $x;\n" * 5 + "$x;\n"))

    def test_failure_replaces_the_older_result(self):
        self.open()
        self.settext("p & q;\n")
        self.assertEqual(len(self.result()["commands"]), 1)
        # The parser's own normal form of this one passes any memory the page has.
        self.settext(f"NNF({nested_equivalences(30)[:-1]});\n")
        failure = self.script("return window.playgroundState.failure;")
        self.assertIsNotNone(failure)
        self.assertIsNone(self.result())
        shown = self.script("""
            return [document.querySelector('#commands').textContent,
                    document.querySelectorAll('#commands .command').length,
                    document.getElementById('output').textContent,
                    document.getElementById('errors').children.length];""")
        self.assertEqual(shown[0], failure)
        self.assertEqual(shown[1:], [0, "", 0])
        # And the next session is read again.
        self.settext("r;\n")
        self.assertEqual(self.text("output"), nativeoutput("r;\n"))

    # ---------------------------------------------------------------------------------------
    # The tree view.

    def treeview(self):
        """What the last tree shows: its panel, its root's box, how many node boxes lie in the
        panel, and the view box."""
        return self.script("""
            const svgs = document.querySelectorAll('#commands svg.tree');
            const svg = svgs[svgs.length - 1];
            const panel = svg.getBoundingClientRect();
            const inside = (r) => r.width > 0 && r.left >= panel.left - 1 && r.right <= panel.right + 1 &&
                r.top >= panel.top - 1 && r.bottom <= panel.bottom + 1;
            const boxes = [...svg.querySelectorAll('g.node rect')].map(r => r.getBoundingClientRect());
            const root = svg.querySelector('g.node[data-node="0"] rect').getBoundingClientRect();
            return {panel: [panel.width, panel.height], root: inside(root),
                    rootwidth: root.width, visible: boxes.filter(inside).length,
                    shown: Number(svg.dataset.shown), folded: Number(svg.dataset.folded),
                    view: svg.getAttribute('viewBox').split(' ').map(Number)};""")

    def test_large_trees_open_with_the_root_in_view(self):
        for width in (1280, 500):
            self.driver.set_window_size(width, 900)
            for name, text in (("chain", CHAIN), ("wide", WIDE)):
                with self.subTest(width=width, tree=name):
                    self.open("?f=" + urllib.parse.quote(text))
                    command = self.result()["commands"][-1]
                    self.assertEqual(command["nodes"], 1999 if name == "chain" else 2000)
                    view = self.treeview()
                    self.assertGreater(view["panel"][1], 100)
                    self.assertTrue(view["root"], view)
                    # Not a blank view: a good part of what is drawn is in the panel.
                    self.assertGreaterEqual(view["visible"], min(10, view["shown"]))
                    self.assertGreater(view["folded"], 0)
                    # The labels are drawn large enough to read.
                    self.assertGreater(view["rootwidth"], 12)
                    if name == "wide":
                        self.script("""
                            const svgs = document.querySelectorAll('#commands svg.tree');
                            svgs[svgs.length - 1].scrollIntoView({block: 'center'});""")
                        self.driver.save_screenshot(
                            OPTIONS.screenshot.replace(".png", f"-tree-{width}.png"))

    def test_tree_zoom_move_and_unfold(self):
        self.open("?f=" + urllib.parse.quote(WIDE))
        svg = self.driver.find_elements(By.CSS_SELECTOR, "#commands svg.tree")[-1]
        fitted = self.treeview()
        # Keys: + zooms in about the middle, an arrow moves, 0 fits again.
        svg.send_keys("+")
        zoomed = self.treeview()["view"]
        self.assertAlmostEqual(zoomed[2], fitted["view"][2] / 1.25, delta=0.5)
        svg.send_keys(Keys.ARROW_RIGHT)
        moved = self.treeview()["view"]
        self.assertGreater(moved[0], zoomed[0])
        self.assertEqual(moved[2:], zoomed[2:])
        svg.send_keys("0")
        self.assertEqual(self.treeview()["view"], fitted["view"])
        # The mouse: a drag moves the view with it; Ctrl+wheel zooms.
        webdriver.ActionChains(self.driver).move_to_element(svg).click_and_hold() \
            .move_by_offset(40, 25).release().perform()
        dragged = self.treeview()["view"]
        scale = fitted["panel"][0] / fitted["view"][2]
        self.assertAlmostEqual(dragged[0], fitted["view"][0] - 40 / scale, delta=2 / scale)
        self.assertAlmostEqual(dragged[1], fitted["view"][1] - 25 / scale, delta=2 / scale)
        self.script("""
            const svg = arguments[0], r = svg.getBoundingClientRect();
            svg.dispatchEvent(new WheelEvent('wheel', {deltaY: -300, ctrlKey: true, bubbles: true,
                cancelable: true, clientX: r.left + 10, clientY: r.top + 10}));""", svg)
        self.assertLess(self.treeview()["view"][2], dragged[2])
        # Touch: two fingers spread apart zoom in.
        svg.send_keys("0")
        self.script("""
            const svg = arguments[0], r = svg.getBoundingClientRect();
            const at = (id, x, type) => svg.dispatchEvent(new PointerEvent(type, {pointerId: id,
                pointerType: 'touch', isPrimary: id === 1, clientX: r.left + x,
                clientY: r.top + 50, bubbles: true}));
            at(1, 100, 'pointerdown'); at(2, 200, 'pointerdown');
            at(2, 210, 'pointermove'); at(2, 300, 'pointermove');
            at(1, 100, 'pointerup'); at(2, 300, 'pointerup');""", svg)
        pinched = self.treeview()["view"]
        self.assertAlmostEqual(pinched[2], fitted["view"][2] * 110 / 200, delta=1)
        # A knob unfolds what it stands for, by click or by key.
        svg.send_keys("0")
        knob = svg.find_element(By.CSS_SELECTOR, "g.knob")
        hidden = int(self.script("return arguments[0].querySelector('text').textContent;", knob).lstrip("+"))
        self.script("arguments[0].dispatchEvent(new MouseEvent('click', {bubbles: true}));", knob)
        after = self.treeview()
        self.assertGreater(after["shown"], fitted["shown"])
        self.assertLessEqual(after["shown"], fitted["shown"] + hidden)
        knob = svg.find_element(By.CSS_SELECTOR, "g.knob")
        self.script("arguments[0].focus();", knob)
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertGreater(self.treeview()["shown"], after["shown"])
        self.driver.find_elements(By.XPATH, "//button[text()='Unfold all']")[-1].click()
        everything = self.treeview()
        self.assertEqual((everything["shown"], everything["folded"]), (2000, 0))
        self.assertTrue(everything["root"])

    def test_link_keeps_the_trace_level(self):
        text = "p & [a]q;\n"
        self.open("?f=" + urllib.parse.quote(text) + "&trace=2")
        self.assertEqual(self.driver.find_element(By.ID, "tracelevel").get_property("value"), "2")
        self.assertTrue(self.driver.find_element(By.ID, "trace-details").get_property("open"))
        self.assertEqual(self.text("trace"), nativedescription(text, 2)["trace"])
        Select(self.driver.find_element(By.ID, "tracelevel")).select_by_value("3")
        self.waitforresult()
        query = urllib.parse.parse_qs(urllib.parse.urlparse(self.driver.current_url).query)
        self.assertEqual(query, {"f": [text], "trace": ["3"]})
        self.driver.refresh()
        self.waitforresult()
        self.assertEqual(self.text("trace"), nativedescription(text, 3)["trace"])

    def test_package_in_the_page_itself(self):
        """The npm package imported by a page as it is, without a bundler, outside a worker."""
        self.open()
        got = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            import('./modallogic/index.js').then((m) => {
                const [f] = m.parse('[a]p -> p');
                let error = null;
                try { m.parse('p & )'); } catch (e) { error = [e.name, e.line, e.column]; }
                done({kind: f.kind, agent: f.children[0].agent, prefix: f.to('prefix'),
                      nnf: String(f.nnf()), answer: f.decide().answer, error});
            }, (e) => done({failed: String(e)}));""")
        self.assertEqual(got, {"kind": "imp", "agent": "a", "prefix": "->( [ a ]( p ), p )",
                               "nnf": "<a>~p | p", "answer": "no",
                               "error": ["ModalSyntaxError", 1, 5]})

    # ---------------------------------------------------------------------------------------
    # Deciding.

    def waitfordecisions(self, count, timeout=60):
        """Waits until the first `count` formulas on show are decided, and gives what the
        decider said of each."""
        try:
            WebDriverWait(self.driver, timeout, poll_frequency=0.1).until(lambda d: d.execute_script(
                "const all = window.playgroundState.decisions();"
                "return all.length >= arguments[0] && all.slice(0, arguments[0]).every("
                "d => d && d.state === 'done');", count))
        except TimeoutException:
            self.fail(f"not decided: {self.script('return window.playgroundState.decisions();')}")
        return self.script("return window.playgroundState.decisions();")

    def test_each_formula_is_decided_with_its_countermodel(self):
        self.open()
        formulas = [
            ("[a](p -> q) -> ([a]p -> [a]q)", "valid"),
            ("<a>p & <a>q -> <a>(p & q)", "satisfiable"),
            ("[]p -> [b]p | p", "satisfiable"),
            ("<a>p & [a]~p", "unsatisfiable"),
        ]
        self.settext("".join(f"{f};\n" for f, _ in formulas))
        decisions = self.waitfordecisions(len(formulas))
        for index, ((text, status), d) in enumerate(zip(formulas, decisions)):
            with self.subTest(formula=text):
                self.assertEqual(d["status"], status)
                line = self.script(
                    "return document.querySelector(`article[data-index='${arguments[0]}'] .decision`).textContent;",
                    index)
                self.assertRegex(line, {"valid": r"^valid in K_n, decided in [0-9.]+ ms$",
                                        "satisfiable": r"^satisfiable, not valid in K_n, decided in",
                                        "unsatisfiable": r"^unsatisfiable in K_n, decided in"}[status])
                model = d["model"]
                self.assertIsNotNone(model)
                formula = json.loads(run(os.path.join(OPTIONS.native, "modalfmt"), text + ";\n",
                                         "--to=json"))
                # Checked here with the test's own evaluator: a countermodel falsifies the
                # formula at its root, the model of a valid formula makes it true there.
                self.assertEqual(holds(formula, model, model["root"]), status == "valid")
                drawn = self.script("""
                    const svg = document.querySelector(`article[data-index='${arguments[0]}'] svg.model`);
                    const rect = svg.getBoundingClientRect();
                    return {worlds: [...svg.querySelectorAll('g.world')].map(g =>
                                [Number(g.dataset.world), g.dataset.true, g.classList.contains('root')]),
                            edges: [...svg.querySelectorAll('g.edge')].map(g =>
                                [Number(g.dataset.from), Number(g.dataset.to), g.dataset.agents]),
                            width: rect.width, height: rect.height};""", index)
                self.assertEqual(drawn["worlds"], [[w, " ".join(model["true"][w]), w == model["root"]]
                                                   for w in range(model["worlds"])])
                pairs = {}
                for agent, edges in model["edges"].items():
                    for u, v in edges:
                        pairs.setdefault((u, v), []).append(agent.lstrip("#"))
                self.assertEqual(sorted(drawn["edges"]),
                                 sorted([u, v, ", ".join(a)] for (u, v), a in pairs.items()))
                self.assertGreater(drawn["width"] * drawn["height"], 0)
        # The non-theorem's countermodel needs two worlds that the agent sees.
        self.assertGreaterEqual(decisions[1]["model"]["worlds"], 3)
        self.script("""
            document.querySelector("article[data-index='1'] svg.model").scrollIntoView({block: 'center'});""")
        self.driver.save_screenshot(OPTIONS.screenshot.replace(".png", "-countermodel.png"))

    def test_a_long_decision_can_be_stopped(self):
        self.open()
        deciding = ("const d = window.playgroundState.decisions()[0];"
                    "return d !== undefined && d.state === 'deciding';")
        self.settext(f"{randomcnf(250)};\np -> p;\n")
        WebDriverWait(self.driver, 30, poll_frequency=0.05).until(
            lambda d: d.execute_script(deciding))
        time.sleep(1)
        line = "article[data-index='0'] .decision"
        self.assertTrue(self.driver.find_element(By.CSS_SELECTOR, line).text.startswith("deciding…"))
        # The page is not held up meanwhile: a click is answered at once.
        self.driver.find_element(By.CSS_SELECTOR, line + " button.stop").click()
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, line).text, "stopped: not decided")
        # The next formula is decided by the worker that took over.
        WebDriverWait(self.driver, 30, poll_frequency=0.1).until(lambda d: d.execute_script(
            "const d = window.playgroundState.decisions()[1]; return d && d.state === 'done';"))
        decisions = self.script("return window.playgroundState.decisions();")
        self.assertEqual(decisions[0]["state"], "stopped")
        self.assertEqual(decisions[1]["status"], "valid")
        # A new session is decided afresh, the long one included, until it is stopped again.
        self.settext(f"{randomcnf(250)};\n")
        WebDriverWait(self.driver, 30, poll_frequency=0.05).until(
            lambda d: d.execute_script(deciding))
        self.settext("p & ~p;\n")
        self.assertEqual(self.waitfordecisions(1)[0]["status"], "unsatisfiable")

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
        sizes = {name: os.path.getsize(os.path.join(OPTIONS.site, "modallogic", name))
                 for name in ("modallogic-core.wasm", "modallogic-core.js", "index.js")}
        print(f"\nplayground: first result {first:.0f} ms after the page started loading; "
              f"{', '.join(f'{name} {size} bytes' for name, size in sizes.items())}; "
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
