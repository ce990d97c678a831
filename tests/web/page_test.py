#!/usr/bin/env python3
"""The page in headless Chromium, driven over the DevTools protocol the way
a visitor would use it: load, click to start, watch the song advance and
the picture change between its black bands, press every key of the show,
and see the "play again" state at the end (once by Escape, once by the end
of the song, started near it with ?order=18). A bad ?order= puts the
program's own message on the page instead of a silent black screen, and
everything the browser asks for, its icon too, is among the files served.

    page_test.py SITE_DIR

Chromium speaks the protocol over a pipe (--remote-debugging-pipe): JSON
messages ending in a NUL byte, ours on its descriptor 3, its own on 4.
"""
import base64
import functools
import http.server
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SITE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ''
failures = []


def fail(message):
    print('FAIL: ' + message, flush=True)
    failures.append(message)


def check(ok, message):
    if ok:
        print('ok: ' + message, flush=True)
    else:
        fail(message)
    return ok


class Browser:
    """One headless Chromium with one page, and the console it has printed."""

    def __init__(self, profile):
        exe = shutil.which('chromium') or shutil.which('chromium-browser')
        if not exe:
            raise RuntimeError('no chromium on PATH: install Debian\'s chromium package '
                               '(scripts/web.sh does) to run the page test')
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        os.set_inheritable(to_chrome_r, True)
        os.set_inheritable(from_chrome_w, True)

        def child_fds():
            os.dup2(to_chrome_r, 3)
            os.dup2(from_chrome_w, 4)

        args = [exe, '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--user-data-dir=' + profile, '--remote-debugging-pipe', '--window-size=1280,800',
                'about:blank']
        self.log = open(os.path.join(profile, 'chromium.log'), 'wb')
        self.proc = subprocess.Popen(args, preexec_fn=child_fds, close_fds=False,
                                     stdout=self.log, stderr=self.log)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.buffer = b''
        self.next_id = 0
        self.events = []
        self.console = []
        self.session = None
        try:
            targets = self.call('Target.getTargets', timeout=30)
        except RuntimeError as e:
            raise RuntimeError('chromium did not start: %s (see %s)' % (e, self.log.name))
        page = next(t for t in targets['targetInfos'] if t['type'] == 'page')
        self.session = self.call('Target.attachToTarget', targetId=page['targetId'], flatten=True)['sessionId']
        self.call('Runtime.enable')
        self.call('Page.enable')

    def send(self, method, params):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params}
        if self.session and not method.startswith(('Target.', 'Browser.')):
            message['sessionId'] = self.session
        os.write(self.to_chrome, json.dumps(message).encode() + b'\0')
        return self.next_id

    def receive(self, deadline):
        while b'\0' not in self.buffer:
            if self.proc.poll() is not None:
                raise RuntimeError('chromium exited with status %d' % self.proc.returncode)
            if time.time() > deadline:
                raise RuntimeError('no answer from chromium in time')
            ready, _, _ = select.select([self.from_chrome], [], [], 0.2)
            if ready:
                chunk = os.read(self.from_chrome, 1 << 20)
                if not chunk:
                    raise RuntimeError('chromium closed the protocol pipe')
                self.buffer += chunk
        raw, self.buffer = self.buffer.split(b'\0', 1)
        message = json.loads(raw)
        if message.get('method') == 'Runtime.consoleAPICalled':
            text = ' '.join(str(a.get('value', a.get('description', ''))) for a in message['params']['args'])
            self.console.append((time.time(), text))
        elif 'method' in message:
            self.events.append(message)
        return message

    def call(self, method, timeout=20, **params):
        wanted = self.send(method, params)
        deadline = time.time() + timeout
        while True:
            message = self.receive(deadline)
            if message.get('id') == wanted:
                if 'error' in message:
                    raise RuntimeError('%s: %s' % (method, message['error'].get('message')))
                return message.get('result', {})

    def pump(self, seconds):
        """Reads events (the console among them) for a while."""
        end = time.time() + seconds
        self.call('Runtime.evaluate', expression='1')
        while time.time() < end:
            self.call('Runtime.evaluate', expression='1')
            time.sleep(0.1)

    def wait_for(self, pattern, seconds, since):
        """The first console line from index since on that matches, or None."""
        seen = since
        end = time.time() + seconds
        while time.time() < end:
            for _, text in self.console[seen:]:
                if re.search(pattern, text):
                    return text
            seen = len(self.console)
            self.pump(0.2)
        return None

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True)
        return result.get('result', {}).get('value')

    def load(self, url):
        self.events.clear()
        self.call('Page.navigate', url=url)
        end = time.time() + 30
        while not any(e['method'] == 'Page.loadEventFired' for e in self.events):
            if time.time() > end:
                raise RuntimeError('the page did not load: ' + url)
            self.pump(0.1)

    def click(self, x, y):
        for kind in ('mousePressed', 'mouseReleased'):
            self.call('Input.dispatchMouseEvent', type=kind, x=x, y=y, button='left', clickCount=1)

    def key(self, key, code, keycode):
        for kind in ('rawKeyDown', 'keyUp'):
            self.call('Input.dispatchKeyEvent', type=kind, key=key, code=code,
                      windowsVirtualKeyCode=keycode, nativeVirtualKeyCode=keycode)

    def canvas_pixels(self):
        """The canvas as the screen shows it: (width, height, grey bytes)."""
        box = self.evaluate('(() => { const r = document.getElementById("screen").getBoundingClientRect();'
                            ' return [r.x, r.y, r.width, r.height]; })()')
        shot = self.call('Page.captureScreenshot', format='png',
                         clip={'x': box[0], 'y': box[1], 'width': box[2], 'height': box[3], 'scale': 1})
        png = base64.b64decode(shot['data'])
        size = subprocess.run(['identify', '-format', '%w %h', 'png:-'], input=png, capture_output=True, check=True)
        width, height = map(int, size.stdout.split())
        grey = subprocess.run(['convert', 'png:-', '-colorspace', 'gray', '-depth', '8', 'gray:-'], input=png,
                              capture_output=True, check=True).stdout
        return width, height, grey, png

    def close(self):
        try:
            self.call('Browser.close', timeout=5)
        except RuntimeError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.to_chrome)
        os.close(self.from_chrome)
        self.log.close()


def positions(console, since=0.0):
    found = []
    for when, text in console:
        m = re.match(r'orvalis: position (-?\d+) tick (\d+) behind-sound ([\d.]+) ms ahead-of-sound ([-\d.]+) ms',
                     text)
        if m and when >= since:
            found.append((int(m.group(1)), float(m.group(3)), float(m.group(4))))
    return found


def check_picture(name, width, height, grey):
    """The 320x240 screen scaled by a whole number: black bands of 20 rows
    above and below, a picture between them."""
    scale = width // 320
    if not check(scale >= 1 and width == 320 * scale and height == 240 * scale,
                 '%s: the canvas shows %dx%d, a whole multiple of 320x240' % (name, width, height)):
        return False
    band = 20 * scale
    top = grey[:band * width]
    bottom = grey[(240 - 20) * scale * width:]
    middle = grey[band * width:(240 - 20) * scale * width]
    check(max(top) < 8 and max(bottom) < 8, '%s: black bands above and below' % name)
    lit = sum(1 for v in middle if v > 40)
    return check(lit > len(middle) // 200, '%s: a picture between the bands (%d bright pixels)' % (name, lit))


KEYS = [('Enter', 'Enter', 13), (' ', 'Space', 32), ('ArrowUp', 'ArrowUp', 38), ('ArrowDown', 'ArrowDown', 40),
        ('F1', 'F1', 112), ('F2', 'F2', 113), ('F3', 'F3', 114), ('F4', 'F4', 115)]


def overlay_shown(browser, name):
    return browser.evaluate('!document.getElementById("%s").hidden' % name)


def wait_for_overlay(browser, name, seconds):
    end = time.time() + seconds
    while not overlay_shown(browser, name) and time.time() < end:
        browser.pump(0.2)
    return overlay_shown(browser, name)


def click_overlay(browser, name):
    box = browser.evaluate('(() => { const r = document.getElementById("%s").getBoundingClientRect();'
                           ' return [r.x + r.width / 2, r.y + r.height / 2]; })()' % name)
    browser.click(box[0], box[1])


def whole_show(browser, base, shots_dir):
    browser.load(base + '/index.html')
    check(overlay_shown(browser, 'start'), 'the page asks for a click to start')
    mark, started = len(browser.console), time.time()
    click_overlay(browser, 'start')
    check(browser.wait_for(r'^orvalis: position', 30, mark) is not None, 'the show draws frames after the click')
    browser.pump(5)
    first = browser.canvas_pixels()
    browser.pump(4)
    second = browser.canvas_pixels()
    for name, shot in (('first screenshot', first), ('second screenshot', second)):
        with open(os.path.join(shots_dir, name.replace(' ', '_') + '.png'), 'wb') as f:
            f.write(shot[3])
        check_picture(name, *shot[:3])
    check(first[2] != second[2], 'the two screenshots, four seconds apart, differ')

    seen = positions(browser.console, started)
    pos = [p for p, _, _ in seen]
    check(len(pos) >= 5 and pos == sorted(pos) and pos[-1] - pos[0] >= 30,
          'the song advances: positions %s' % (pos[:3] + ['...'] + pos[-3:] if len(pos) > 6 else pos))
    behind = [b for _, b, _ in seen]
    ahead = [a for _, _, a in seen]
    if behind:
        # A frame drawn while the sound has run dry (a busy machine fills the
        # browser's queue late) shows the last tick heard, from longer ago:
        # the typical frame is what is held to one demo frame.
        median = sorted(behind)[len(behind) // 2]
        check(median <= 40.0, 'picture within 40 ms of the sound: it trails by %.1f ms (median; %.1f to %.1f) '
              'where the uncorrected position ran %.0f to %.0f ms ahead' % (median, min(behind), max(behind),
                                                                          min(ahead), max(ahead)))

    for key, code, keycode in KEYS:
        browser.key(key, code, keycode)
        browser.pump(0.3)
    handled = [t for _, t in browser.console if t.startswith('orvalis: key ')]
    check(len(handled) == len(KEYS), 'every key reached the show: %s' % ', '.join(t[13:] for t in handled))
    before = positions(browser.console)[-1][0]
    browser.pump(2)
    check(positions(browser.console)[-1][0] > before and not overlay_shown(browser, 'again'),
          'the show goes on after the keys')
    mark = len(browser.console)
    browser.key('Escape', 'Escape', 27)
    check(browser.wait_for(r'^orvalis: play again', 10, mark) is not None and overlay_shown(browser, 'again'),
          'Escape ends the show with "play again"')


def end_of_song(browser, base):
    browser.load(base + '/index.html?order=18')
    mark, started = len(browser.console), time.time()
    click_overlay(browser, 'start')
    ended = browser.wait_for(r'^orvalis: play again', 60, mark)
    last = positions(browser.console, started)
    check(ended is not None and overlay_shown(browser, 'again'),
          'the song ends the show with "play again" (started at order 18; last position %s)'
          % (last[-1][0] if last else 'none'))
    check(bool(last) and last[0][0] >= 1800 and last[-1][0] >= 1800,
          'started at order 18, the show ran from %s to %s' % (last[0][0] if last else '?',
                                                              last[-1][0] if last else '?'))
    # Playing again is a fresh show, from another click.
    mark = len(browser.console)
    click_overlay(browser, 'again')
    check(browser.wait_for(r'^orvalis: position 18', 30, mark) is not None and not overlay_shown(browser, 'again'),
          '"play again" starts the show again')


# Values of ?order= the show refuses, and the message the page shows for each.
BAD_ORDERS = [('99', 'past the last order position'), ('x', 'not a number'), ('-1', 'negative'),
              ('3x', 'a number with more after it')]


def refused_order(browser, base):
    """A bad ?order= shows the program's own message on the page, and
    nothing plays."""
    for value, why in BAD_ORDERS:
        name = '?order=%s (%s)' % (value, why)
        browser.load(base + '/index.html?order=' + value)
        mark = len(browser.console)
        click_overlay(browser, 'start')
        failed = wait_for_overlay(browser, 'failed', 30)
        message = 'orvalis: bad argument %s (only --order 0..18)' % value
        shown = browser.evaluate('document.getElementById("failure").textContent')
        check(failed and shown == message,
              '%s: the page shows "%s" (shows %r)' % (name, message, shown))
        check(not overlay_shown(browser, 'start') and not overlay_shown(browser, 'again'),
              '%s: only that message is on the page' % name)
        browser.pump(1.5)
        said = [t for _, t in browser.console[mark:]]
        check(message in said and not any(t.startswith('orvalis: position') for t in said),
              '%s: the console has the message too, and nothing plays' % name)
        link = browser.evaluate('document.querySelector("#failed a").href')
        check(link == base + '/index.html', '%s: the page offers a plain start (%s)' % (name, link))


def broken_module(profile):
    """A module that cannot load (its .wasm cut short) also fails on the
    page, with what it printed, and not as a black page. Its own browser:
    the module's abort is a script error that the main one must not show."""
    site = os.path.join(profile, 'broken')
    os.makedirs(site)
    os.makedirs(os.path.join(profile, 'broken-profile'))
    for f in ('index.html', 'orvalis.js'):
        shutil.copy(os.path.join(SITE, f), site)
    with open(os.path.join(SITE, 'orvalis.wasm'), 'rb') as whole, open(os.path.join(site, 'orvalis.wasm'), 'wb') as cut:
        cut.write(whole.read(4096))
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = Browser(os.path.join(profile, 'broken-profile'))
    try:
        browser.load('http://127.0.0.1:%d/index.html' % server.server_address[1])
        click_overlay(browser, 'start')
        failed = wait_for_overlay(browser, 'failed', 30)
        shown = browser.evaluate('document.getElementById("failure").textContent') or ''
        said = [t for _, t in browser.console]
        check(failed and shown and all(line in said for line in shown.split('\n')),
              'a module cut short: the page shows what it printed (%r)' % shown[:120])
    finally:
        browser.close()
        server.shutdown()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{'.wasm': 'application/wasm'})
    answered = []  # (path, status) of every request, in order

    def log_request(self, code='-', size='-'):
        QuietHandler.answered.append((self.path, int(code)))

    def log_message(self, *args):
        pass


def main():
    for f in ('index.html', 'orvalis.js', 'orvalis.wasm'):
        if not os.path.isfile(os.path.join(SITE, f)):
            print('FAIL: %s is missing from %s: build the page first (scripts/web.sh)' % (f, SITE or '(no site)'))
            return 1
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=SITE))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = 'http://127.0.0.1:%d' % server.server_address[1]
    profile = tempfile.mkdtemp(prefix='orvalis-chromium-')
    shots = os.environ.get('ORVALIS_WEB_SHOTS') or profile
    browser = None
    try:
        browser = Browser(profile)
        whole_show(browser, base, shots)
        end_of_song(browser, base)
        refused_order(browser, base)
        broken_module(profile)
    except (RuntimeError, subprocess.CalledProcessError) as e:
        fail(str(e))
    finally:
        if browser:
            errors = [t for _, t in browser.console if 'Uncaught' in t or 'abort' in t.lower()]
            check(not errors, 'no script errors on the page%s' % (': ' + errors[0] if errors else ''))
            # Whatever the browser asks for while it loads the page (its icon
            # too) is among the three files served.
            refused = ['%s (%d)' % r for r in QuietHandler.answered if r[1] >= 400]
            check(QuietHandler.answered and not refused,
                  'every request was served (%d): %s' % (len(QuietHandler.answered), ', '.join(refused) or 'none failed'))
            browser.close()
        server.shutdown()
        if not failures and shots == profile:
            shutil.rmtree(profile, ignore_errors=True)
    if failures:
        print('%d check(s) failed; Chromium profile and screenshots kept in %s' % (len(failures), profile))
        return 1
    print('page: all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
