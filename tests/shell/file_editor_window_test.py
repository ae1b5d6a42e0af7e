"""The code editor in the program's real window under Xvfb: it loads from the program's own
embedded files, its workers included, takes keyboard input, and nothing is fetched from outside
the pages' origin. Screenshots in both themes go to the output folder.
Usage: file_editor_window_test.py PROGRAM X_HELPER OUTPUT_FOLDER"""

import os
import subprocess
import sys
import unittest

from shell_fixture import Session, start_desktop, stop_desktop, wait_until

PROGRAM, X_HELPER, OUTPUT = sys.argv[1:4]
PAGES_ORIGIN = "app://main/"

# Notes every address the page asks for from here on: elements with a source, workers, fetches.
RECORD_REQUESTS = """
window.requested = [];
const note = (address) => requested.push(new URL(String(address), document.baseURI).href);
new MutationObserver((changes) => {
  for (const change of changes) {
    for (const node of change.addedNodes) {
      if (node.src) note(node.src);
      if (node.tagName === 'LINK' && node.href) note(node.href);
    }
  }
}).observe(document, { childList: true, subtree: true });
const PageWorker = window.Worker;
window.Worker = class extends PageWorker {
  constructor(address, options) { note(address); super(address, options); }
};
const pageFetch = window.fetch;
window.fetch = (address, options) => { note(address instanceof Request ? address.url : address); return pageFetch(address, options); };
const pageOpen = XMLHttpRequest.prototype.open;
XMLHttpRequest.prototype.open = function (method, address, ...rest) { note(address); return pageOpen.call(this, method, address, ...rest); };
return null;
"""

# Loads the editor the way the pages do: the loader from the embedded folder, then its main module.
LOAD_EDITOR = """
const script = document.createElement('script');
script.src = '/monaco/vs/loader.js';
await new Promise((loaded, failed) => {
  script.onload = loaded;
  script.onerror = () => failed(new Error('loader.js did not load'));
  document.body.append(script);
});
window.require.config({ paths: { vs: '/monaco/vs' } });
window.testMonaco = await new Promise((loaded, failed) => window.require(['vs/editor/editor.main'], loaded, failed));
const box = document.createElement('div');
box.style.cssText = 'position:fixed;left:80px;top:120px;width:900px;height:420px;z-index:9999';
document.body.append(box);
const model = testMonaco.editor.createModel(arguments[0], 'typescript');
window.testEditor = testMonaco.editor.create(box, { model, theme: 'vs-dark', automaticLayout: true });
testEditor.focus();
return null;
"""


def setUpModule():
    global display, environment, driver
    display, environment, driver = start_desktop()


def tearDownModule():
    stop_desktop(display, environment, driver)


class EmbeddedEditorTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(driver.url, PROGRAM)
        wait_until(lambda: self.session.run("return document.querySelector('.title-bar') !== null"), "the title bar")

    def tearDown(self):
        self.session.close()

    def run_async(self, body, *args):
        return self.session.run(f"return (async () => {{ {body} }})();", *args)

    def screenshot(self, name):
        self.session.run("return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(null))))")
        path = os.path.join(OUTPUT, name + ".png")
        subprocess.run([X_HELPER, "screenshot", path], env=environment.env, check=True)

    def markers(self):
        return self.session.run("return testMonaco.editor.getModelMarkers({}).map(m => m.message)")

    def test_editor_loads_from_the_embedded_files_and_takes_typing(self):
        self.session.run(RECORD_REQUESTS)
        self.run_async(LOAD_EDITOR, 'const count: number = "three";\n')

        # The type error comes from the TypeScript worker, itself an embedded file.
        found = wait_until(self.markers, "the TypeScript worker's diagnostics", seconds=30)
        self.assertTrue(any("not assignable" in message for message in found), found)

        for key in ("End", "x", "y"):
            subprocess.run([X_HELPER, "key", key], env=environment.env, check=True)
        wait_until(lambda: self.session.run("return testEditor.getValue()").startswith('const count: number = "three";xy'),
                   "the typed keys in the editor")
        self.screenshot("editor-embedded-dark")
        self.session.run("testMonaco.editor.setTheme('vs'); return null")
        self.screenshot("editor-embedded-light")

        # The codicon font is inline in the editor's style sheet; the workers start from blobs of the
        # pages' own origin that load the embedded worker scripts.
        requested = self.session.run("return window.requested")
        for part in (PAGES_ORIGIN + "monaco/vs/loader.js", PAGES_ORIGIN + "monaco/vs/editor/editor.main.js",
                     "blob:" + PAGES_ORIGIN):
            self.assertTrue(any(address.startswith(part) for address in requested), (part, requested))
        self.assertEqual([address for address in requested
                          if not address.startswith((PAGES_ORIGIN, "blob:" + PAGES_ORIGIN))], [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
