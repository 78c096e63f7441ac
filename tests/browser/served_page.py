"""A real `carditem serve` on a loopback port over a scratch demo company (SQLite, or PostgreSQL
when CARDITEM_TEST_PG is set), and headless Chromium driven by Selenium to use its page."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import uuid

ADMIN_PASSWORD = "admin pass 1"
CLERK_PASSWORD = "clerk pass 2"
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


class MissingBrowser(Exception):
    pass


def _pg_settings(connect):
    """The keys of an ADO connection string, by lower-case name."""
    pairs = (part.split("=", 1) for part in connect.split(";") if "=" in part)
    return {key.strip().lower(): value.strip() for key, value in pairs}


class ScratchDemo:
    """The demo company in a database of its own, with passwords for admin and clerk."""

    def __init__(self, carditem):
        self.carditem = carditem
        self.pg = os.environ.get("CARDITEM_TEST_PG", "")
        self.folder = tempfile.mkdtemp(prefix="carditem-browser-")
        if self.pg:
            self.database = "carditem_browser_" + uuid.uuid4().hex[:12]
            self._psql(f"CREATE DATABASE {self.database} TEMPLATE template0 ENCODING 'UTF8'")
            server = ";".join(p for p in self.pg.split(";") if p and not p.lower().startswith("database="))
            self.connect = f"Provider=PostgreSQL;{server};Database={self.database}"
        else:
            self.connect = "Provider=SQLite;Data Source=" + os.path.join(self.folder, "demo.db")
        self._run(["init", "--connect", self.connect, "--demo"])
        for user, password in (("admin", ADMIN_PASSWORD), ("clerk", CLERK_PASSWORD)):
            self._run(["passwd", user, "--connect", self.connect], password + "\n")

    def _psql(self, statement):
        s = _pg_settings(self.pg)
        env = dict(os.environ)
        if "password" in s:
            env["PGPASSWORD"] = s["password"]
        subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", s.get("host", "127.0.0.1"),
                        "-p", s.get("port", "5432"), "-U", s.get("user id", "postgres"),
                        "-d", s.get("database", "postgres"), "-c", statement],
                       check=True, env=env, capture_output=True)

    def _run(self, args, stdin=""):
        done = subprocess.run([self.carditem, *args], input=stdin, capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"carditem {args[0]} failed: {done.stderr}")

    def sql(self, text):
        done = subprocess.run([self.carditem, "sql", "--connect", self.connect, text],
                              capture_output=True, text=True, check=True)
        return json.loads(done.stdout)

    def close(self):
        if self.pg:
            self._psql(f"DROP DATABASE IF EXISTS {self.database} WITH (FORCE)")
        shutil.rmtree(self.folder, ignore_errors=True)


class Server:
    """`carditem serve` in the background, its request log (standard error) in a file."""

    def __init__(self, carditem, connect, log_path):
        self.log = open(log_path, "wb")
        self.process = subprocess.Popen([carditem, "serve", "--listen", "127.0.0.1:0", "--connect", connect],
                                        stdout=subprocess.DEVNULL, stderr=self.log)
        self.port = None
        deadline = time.monotonic() + 60
        while self.port is None and self.process.poll() is None and time.monotonic() < deadline:
            match = re.search(rb'"event":"listening".*?"port":(\d+)', open(log_path, "rb").read())
            if match:
                self.port = int(match.group(1))
            else:
                time.sleep(0.05)
        if self.port is None:
            self.close()
            raise RuntimeError("carditem serve did not start: " + open(log_path, "rb").read().decode())
        self.url = f"http://127.0.0.1:{self.port}/"

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def start_browser(profile):
    """Headless Chromium in a window of 1280×800 with a fresh profile; its console is kept."""
    if not (os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK)):
        raise MissingBrowser(f"{CHROMIUM} or {CHROMEDRIVER} is not installed")
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as error:
        raise MissingBrowser(f"Selenium is not installed: {error}")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", f"--user-data-dir={profile}", "--window-size=1280,800"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.set_window_size(1280, 800)
    driver.set_page_load_timeout(30)
    driver.set_script_timeout(30)
    return driver
