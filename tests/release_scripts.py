# SPDX-License-Identifier: GPL-2.0-or-later
"""The release tarball and the page's local server (scripts/release,
scripts/serve_site.py), run as a user runs them.

    python3 tests/release_scripts.py   (ctest: release_scripts)
"""
import os
import pathlib
import re
import shutil
import socket
import subprocess
import sys
import tarfile
import tempfile
import unittest
import urllib.request

ROOT = pathlib.Path(__file__).resolve().parent.parent
SERVE = ROOT / "scripts" / "serve_site.py"


def project_version():
    for line in (ROOT / "CMakeLists.txt").read_text().splitlines():
        if line.startswith("project(zirk VERSION "):
            return line.split()[2]
    raise AssertionError("no project VERSION")


class ServeSiteTest(unittest.TestCase):
    def setUp(self):
        self.site = tempfile.mkdtemp(prefix="zirk-site-")
        self.addCleanup(shutil.rmtree, self.site)
        pathlib.Path(self.site, "zirk.wasm").write_bytes(b"\0asm")

    def serve(self, *arguments):
        server = subprocess.Popen([sys.executable, "-B", str(SERVE), self.site, *arguments],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

        def end():
            if server.poll() is None:
                server.terminate()
            server.communicate(timeout=20)

        self.addCleanup(end)
        return server

    def test_a_taken_port_is_one_line_naming_a_free_one(self):
        # Given a port held by another listener, when the server is started
        # on it (or only checked), then it ends with status 1 and one line
        # on stderr offering a port that is free; the offered port serves.
        holder = socket.socket()
        self.addCleanup(holder.close)
        holder.bind(("127.0.0.1", 0))
        holder.listen()
        taken = holder.getsockname()[1]
        for arguments in ([self.site, str(taken)], ["--check", str(taken)]):
            result = subprocess.run([sys.executable, "-B", str(SERVE), *arguments], capture_output=True, text=True,
                                    timeout=30)
            self.assertEqual(1, result.returncode, result.stderr)
            self.assertEqual("", result.stdout)
            lines = result.stderr.splitlines()
            self.assertEqual(1, len(lines), result.stderr)
            self.assertIn(f"port {taken} on 127.0.0.1 is taken", lines[0])
            offered = int(lines[0].split("--port ")[1].split(",")[0])
            self.assertNotEqual(taken, offered)
        server = self.serve(str(offered))
        self.assertIn(f"http://127.0.0.1:{offered}/", server.stdout.readline())

    def test_port_zero_serves_wasm_as_wasm_on_the_loopback(self):
        # Given --port 0, when the server has said its address, then that
        # port answers on 127.0.0.1 with the module as application/wasm.
        server = self.serve("0")
        line = server.stdout.readline()
        self.assertRegex(line, r"^ZIRK in the browser: http://127\.0\.0\.1:\d+/ ")
        url = line.split()[4]
        self.assertNotEqual("http://127.0.0.1:0/", url)
        # Straight to the loopback, past any proxy of the environment.
        direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        with direct.open(url + "zirk.wasm", timeout=20) as answer:
            self.assertEqual("application/wasm", answer.headers["Content-Type"])
            self.assertEqual(b"\0asm", answer.read())

    def test_a_port_that_is_no_port_is_refused(self):
        for port in ("eighty", "65536", "-1"):
            result = subprocess.run([sys.executable, "-B", str(SERVE), "--check", port], capture_output=True,
                                    text=True, timeout=30)
            self.assertEqual(2, result.returncode, port)
            self.assertIn("--port wants a number from 0 to 65535", result.stderr)


@unittest.skipUnless(shutil.which("git") and (ROOT / ".git").exists(), "needs git and a checkout")
class ReleaseTest(unittest.TestCase):
    def setUp(self):
        # A repository of the tree's committed files, so that the test may
        # commit in it.
        self.scratch = pathlib.Path(tempfile.mkdtemp(prefix="zirk-release-"))
        self.addCleanup(shutil.rmtree, self.scratch)
        self.tree = self.scratch / "tree"
        self.tree.mkdir()
        for tree_ish, prefix in (("HEAD", ""), ("HEAD:debian", "debian/")):
            archive = subprocess.run(["git", "-C", str(ROOT), "archive", f"--prefix={prefix}", tree_ish],
                                     capture_output=True, check=True)
            subprocess.run(["tar", "-x", "-C", str(self.tree)], input=archive.stdout, check=True)
        # The scripts as they stand in the checkout, edits included.
        shutil.copy(ROOT / "scripts" / "release", self.tree / "scripts" / "release")
        self.git("init", "-q")
        self.git("add", "-A")
        self.git("commit", "-q", "-m", "tree")

    def git(self, *arguments):
        subprocess.run(["git", "-C", str(self.tree), "-c", "user.name=t", "-c", "user.email=t@t", *arguments],
                       check=True, env={**os.environ, "GIT_COMMITTER_DATE": "2027-01-01T00:00:00Z",
                                        "GIT_AUTHOR_DATE": "2027-01-01T00:00:00Z"})

    def release(self, out):
        return subprocess.run([str(self.tree / "scripts" / "release"), "--out", str(out)], capture_output=True,
                              text=True, timeout=120)

    def test_the_same_commit_gives_the_same_tarball_of_the_committed_files(self):
        # Given a commit and an edit not committed, when the release is made
        # twice, then both tarballs are the same bytes, hold the committed
        # NEWS under zirk-VERSION/, neither the edit, which is said, nor the
        # Debian packaging.
        version = project_version()
        (self.tree / "README.md").write_text("not committed\n")
        first, second = self.release(self.scratch / "a"), self.release(self.scratch / "b")
        self.assertEqual(0, first.returncode, first.stderr)
        self.assertIn("edits not committed are not in", first.stderr)
        a = self.scratch / "a" / f"zirk-{version}.tar.gz"
        self.assertEqual(a.read_bytes(), (self.scratch / "b" / f"zirk-{version}.tar.gz").read_bytes())
        with tarfile.open(a) as tarball:
            names = tarball.getnames()
            self.assertIn(f"zirk-{version}/NEWS", names)
            self.assertIn(f"zirk-{version}/CMakeLists.txt", names)
            self.assertFalse([name for name in names if name.startswith(f"zirk-{version}/debian")])
            readme = tarball.extractfile(f"zirk-{version}/README.md").read()
        self.assertNotEqual(b"not committed\n", readme)

    def test_a_file_naming_another_version_stops_the_release(self):
        # Given each file that names the version in turn naming 0.9.9, when
        # the release is made, then it fails naming that file and makes no
        # tarball.
        cases = {  # file: the version's place in it, what names it in the message
            "NEWS": (r"^[0-9.]+(?= \()", "NEWS's first entry"),
            "debian/changelog": (r"(?<=^zirk \()[0-9.]+", "debian/changelog"),
            "data/zirk.6": (r'(?<=" "zirk )[0-9.]+(?=" "Games")', "data/zirk.6"),
            "data/info.txt": (r"(?<=^  Version\n    )[0-9.]+", "data/info.txt"),
            "data/io.github.zirk.Zirk.metainfo.xml": (r'(?<=<release version=")[0-9.]+',
                                                      "the metainfo's newest release"),
        }
        for path, (place, name) in cases.items():
            with self.subTest(path):
                target = self.tree / path
                original = target.read_text(encoding="utf-8")
                changed, count = re.subn(place, "0.9.9", original, count=1, flags=re.MULTILINE)
                self.assertEqual(1, count)
                target.write_text(changed, encoding="utf-8")
                out = self.scratch / ("out-" + path.replace("/", "-"))
                result = self.release(out)
                target.write_text(original, encoding="utf-8")
                self.assertEqual(1, result.returncode, result.stderr)
                self.assertIn(f"{name} names '0.9.9'", result.stderr)
                self.assertFalse(out.exists())


if __name__ == "__main__":
    unittest.main()
