#!/usr/bin/python3
"""The administrator's page in headless Chromium against a real `carditem serve` on a scratch demo
company. Each test leaves a screenshot of its last page in the screenshot folder.

Usage: page_test.py --carditem BIN --screenshots DIR [unittest arguments]
A missing browser skips (exit 77), except under CI=true, where it fails."""

import argparse
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree
import served_page  # noqa: E402

SKIP = 77


class PageTest(unittest.TestCase):
    carditem = None
    screenshots = None

    @classmethod
    def setUpClass(cls):
        cls.demo = served_page.ScratchDemo(cls.carditem)
        cls.server = served_page.Server(cls.carditem, cls.demo.connect,
                                        os.path.join(cls.screenshots, "server.log"))
        cls.profile = tempfile.mkdtemp(prefix="carditem-chromium-")
        cls.driver = served_page.start_browser(cls.profile)
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
        from selenium.common.exceptions import NoSuchElementException, StaleElementReferenceException
        from selenium.webdriver.support.ui import Select, WebDriverWait
        cls.By, cls.Keys, cls.Select, cls.Wait = By, Keys, Select, WebDriverWait
        cls.Stale = StaleElementReferenceException
        cls.Missing = NoSuchElementException
        # Seconds to wait for the page: generous, since a sanitizer build of the server under a
        # parallel test run answers slowly.
        cls.patience = 30

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.close()
        cls.demo.close()

    def setUp(self):
        self.driver.set_window_size(1280, 800)
        self.driver.get(self.server.url)
        self.driver.execute_script("sessionStorage.clear()")
        self.driver.get(self.server.url)
        self.driver.get_log("browser")  # what earlier tests left

    def tearDown(self):
        self.driver.save_screenshot(os.path.join(self.screenshots, self._testMethodName + ".png"))
        # Any script error or refused resource (a violation of the page's policy among them) shows
        # in the console.
        severe = [entry["message"] for entry in self.driver.get_log("browser")
                  if entry["level"] == "SEVERE" and "/v1/" not in entry["message"]]
        self.assertEqual(severe, [])

    # Helpers -----------------------------------------------------------------------------------

    def find(self, css):
        return self.driver.find_element(self.By.CSS_SELECTOR, css)

    def all(self, css):
        return self.driver.find_elements(self.By.CSS_SELECTOR, css)

    def wait_for(self, condition, what):
        # The page redraws its views, so an element found a moment ago may be gone.
        return self.Wait(self.driver, self.patience, ignored_exceptions=[self.Stale]).until(lambda d: condition(), message=what)

    def click(self, css):
        """Clicks what `css` finds once it is there, finding it again when a redraw replaced it."""
        self.click_found(lambda: self.find(css), css)

    def click_in_row(self, kind, name, css):
        self.click_found(lambda: self.row(kind, name).find_element(self.By.CSS_SELECTOR, css),
                         f"{css} of {name!r}")

    def settle(self):
        """Waits until the page has no request under way, so that no redraw replaces what comes next."""
        self.Wait(self.driver, self.patience).until(
            lambda d: d.execute_script("return document.body.dataset.busy || '0'") == "0",
            message="the page to settle")

    def click_found(self, found, what):
        self.settle()
        def clicked():
            found().click()
            return True
        self.Wait(self.driver, self.patience, ignored_exceptions=[self.Stale, self.Missing, AttributeError]).until(
            lambda d: clicked(), message=f"{what} to be clicked")

    def wait_text(self, css, text):
        def has():
            found = self.all(css)
            return found and text in found[0].text
        self.wait_for(has, f"{css} to show {text!r}")

    def log_in(self, user, password, language="EN"):
        self.Select(self.find("#login-language")).select_by_value(language)
        for css, value in (("#login-user", user), ("#login-password", password)):
            self.find(css).clear()
            self.find(css).send_keys(value)
        self.click("#login-form button[type=submit]")

    def log_in_and_wait(self, user, password, language="EN"):
        self.log_in(user, password, language)
        self.wait_for(lambda: self.all("#card-table tbody tr"), "the card item list")

    def row(self, kind, name):
        for row in self.all(f"#{kind}-table tbody tr"):
            if row.find_element(self.By.CSS_SELECTOR, '[data-col="name"]').text == name:
                return row
        return None

    def cell(self, kind, name, column):
        return self.row(kind, name).find_element(self.By.CSS_SELECTOR, f'[data-col="{column}"]').text

    def fill_item_form(self, kind, name, type_value, size=None, scale=None):
        form = f"#{kind}-form"
        self.settle()
        self.wait_for(lambda: self.all(form), "the item form")
        self.find(f"{form}-name").clear()
        self.find(f"{form}-name").send_keys(name)
        self.Select(self.find(f"{form}-type")).select_by_value(str(type_value))
        for suffix, value in (("size", size), ("scale", scale)):
            if value is not None:
                self.find(f"{form}-{suffix}").clear()
                self.find(f"{form}-{suffix}").send_keys(str(value))

    def new_item(self, kind, name, type_value, size=None, scale=None):
        self.click(f"#{kind}-new")
        self.fill_item_form(kind, name, type_value, size, scale)
        self.click(f"#{kind}-form-save")

    def fetch_status(self, method, path, body):
        """The status of a request the page's own session makes with fetch, as a script could."""
        return self.driver.execute_async_script("""
            const [method, path, body, done] = arguments;
            const token = JSON.parse(sessionStorage.getItem('carditem.session')).token;
            fetch(path, {method, headers: {'Content-Type': 'application/json', Authorization: 'Bearer ' + token},
                         body: JSON.stringify(body)}).then(r => done(r.status), e => done(String(e)));""",
            method, path, body)

    def visible(self, css):
        return [e for e in self.all(css) if e.is_displayed()]

    # Tests ---------------------------------------------------------------------------------------

    def test_a_wrong_password_and_throttling_show_messages_and_the_right_one_logs_in(self):
        self.log_in("admin", "not the password")
        self.wait_text("#login-message", "Wrong user name or password")
        self.assertTrue(self.find("#work-view").get_attribute("hidden") is not None)
        for attempt in range(6):  # the sixth within a minute is throttled
            self.driver.execute_script("document.getElementById('login-message').textContent = ''")
            self.log_in("intruder", "guess")
            self.wait_text("#login-message", "Too many failed logins" if attempt == 5 else "Wrong user name")

        self.log_in_and_wait("admin", served_page.ADMIN_PASSWORD, "CHS")
        self.assertIn("admin", self.find("#who").text)
        self.assertEqual(self.find("#tab-card").text, "卡片项目")
        self.assertEqual(self.cell("card", "备注", "type"), "文本 (255)")
        # The token stays out of the address and in the tab's session storage only.
        token = self.driver.execute_script("return JSON.parse(sessionStorage.getItem('carditem.session')).token")
        self.assertEqual(len(token), 43)
        self.assertNotIn(token, self.driver.current_url)
        self.assertIsNone(self.driver.execute_script("return localStorage.getItem('carditem.session')"))

        self.click("#logout")
        self.wait_for(lambda: self.find("#login-view").is_displayed(), "the login form after logging out")
        self.assertIsNone(self.driver.execute_script("return sessionStorage.getItem('carditem.session')"))
        # The server forgot the token too.
        status = self.driver.execute_async_script("""
            const [token, done] = arguments;
            fetch('/v1/categories', {headers: {Authorization: 'Bearer ' + token}}).then(r => done(r.status));""",
            token)
        self.assertEqual(status, 401)

    def test_the_form_offers_what_each_type_allows_and_creates_text_and_number_items(self):
        self.log_in_and_wait("admin", served_page.ADMIN_PASSWORD)
        self.click("#card-new")
        self.wait_for(lambda: self.all("#card-form"), "the item form")
        offered = {"0": {"size", "scale"}, "1": {"size"}, "2": set(), "3": set(), "4": {"class"}}
        for type_value, fields in offered.items():
            self.Select(self.find("#card-form-type")).select_by_value(type_value)
            shown = {name for name in ("size", "scale", "class") if self.find(f"#card-form-{name}").is_displayed()}
            self.assertEqual(shown, fields, f"type {type_value}")
        classes = [o.text for o in self.Select(self.find("#card-form-class")).options]
        self.assertIn("003 Employees", classes)  # from GetItemClass
        self.click("#card-form-cancel")

        self.new_item("card", "Asset tag", 1, size=30)
        self.wait_for(lambda: self.row("card", "Asset tag"), "the new text item in the list")
        self.assertEqual(self.cell("card", "Asset tag", "type"), "Text (30)")
        self.new_item("card", "Residual rate", 0, size=16, scale=3)
        self.wait_for(lambda: self.row("card", "Residual rate"), "the new number item in the list")
        self.assertEqual(self.cell("card", "Residual rate", "type"), "Number (16, 3)")
        rows = self.demo.sql("SELECT FType, FSize, FScale FROM T_FaCardItemDefine WHERE FShowName = 'Residual rate'")
        self.assertEqual([[int(v) for v in row.values()] for row in rows[0]], [[0, 16, 3]])

        # A bill item, with the type's limits.
        self.click("#tab-bill")
        self.wait_for(lambda: self.visible("#bill-table tbody tr"), "the bill item list")
        self.new_item("bill", "Downtime hours", 0, size=10, scale=1)
        self.wait_for(lambda: self.row("bill", "Downtime hours"), "the new bill item in the list")
        self.assertEqual(self.cell("bill", "Downtime hours", "type"), "Number (10, 1)")
        rows = self.demo.sql("SELECT FType, FSize, FScale FROM T_FaDeviceItemDefine WHERE FShowName = 'Downtime hours'")
        self.assertEqual([[int(v) for v in row.values()] for row in rows[0]], [[0, 10, 1]])
        self.click("#tab-card")
        self.wait_for(lambda: self.visible("#card-table tbody tr"), "the card item list")

        # Sorting by a column, both ways: the list starts by name, ascending.
        def names():
            return [e.text for e in self.all('#card-table tbody [data-col="name"]')]
        ascending = sorted(names(), key=str.lower)
        self.assertEqual(names(), ascending)
        self.click('#card-table button[data-sort="name"]')
        self.assertEqual(names(), ascending[::-1])
        self.assertEqual(self.find('#card-table th[aria-sort="descending"]').text.strip("▼ "), "Name")
        self.click('#card-table button[data-sort="type"]')
        types = [e.text.split(" ")[0] for e in self.all('#card-table tbody [data-col="type"]')]
        order = ["Number", "Text", "Date", "Logical", "Accounting", "Picture"]
        self.assertEqual(types, sorted(types, key=order.index))

    def test_a_duplicate_name_is_refused_next_to_the_form_in_the_sessions_language(self):
        cases = (("EN", "A custom item named '备注' already exists!"),
                 ("CHS", "名称为'备注'的自定义项目已经存在！"))
        for language, message in cases:
            with self.subTest(language=language):
                self.driver.execute_script("sessionStorage.clear()")
                self.driver.get(self.server.url)
                self.log_in_and_wait("admin", served_page.ADMIN_PASSWORD, language)
                self.new_item("card", "备注", 1, size=20)
                self.wait_text("#card-form-error", message)
                self.assertTrue(self.find("#card-form").is_displayed())

    def test_editing_changes_a_size_and_shows_the_components_refusal(self):
        self.log_in_and_wait("admin", served_page.ADMIN_PASSWORD)
        self.new_item("card", "Serial", 1, size=20)
        self.wait_for(lambda: self.row("card", "Serial"), "the new item")
        self.click_in_row("card", "Serial", "button.edit")
        self.wait_for(lambda: self.all("#card-form"), "the edit form")
        self.assertEqual(self.find("#card-form-name").get_attribute("value"), "Serial")
        self.find("#card-form-size").clear()
        self.find("#card-form-size").send_keys("60")
        self.click("#card-form-save")
        self.wait_for(lambda: self.row("card", "Serial") and self.cell("card", "Serial", "type") == "Text (60)",
                      "the new size in the list")

        # Remarks holds values on cards: only its required-entry option can be saved, and the
        # component says so.
        self.click_in_row("card", "Remarks", "button.edit")
        self.wait_for(lambda: self.all("#card-form-required"), "the edit form")
        self.click("#card-form-required")
        self.click("#card-form-save")
        self.wait_text("#card-form-error", "only its required-entry option could be saved")

    def test_an_item_assigned_to_a_category_is_inherited_below_it_and_can_be_removed(self):
        self.log_in_and_wait("admin", served_page.ADMIN_PASSWORD)
        self.click("#tab-categories")
        self.wait_for(lambda: self.all('button.node[data-number="01.02"]'), "the category tree")

        def open_category(number):
            self.click(f'button.node[data-number="{number}"]')
            self.wait_text("#cat-selected", number)

        open_category("01.02")
        self.Select(self.find("#cat-assign")).select_by_visible_text("Annual inspection cost")
        self.click("#cat-assign-button")
        self.wait_text("#cat-own", "Annual inspection cost")
        open_category("01.02.001")
        inherited = self.find("#cat-inherited").text
        self.assertIn("Annual inspection cost", inherited)
        self.assertIn("inherited from 01.02", inherited)
        self.assertNotIn("Annual inspection cost", self.find("#cat-own").text)
        # The tree marks the categories that hold the item.
        self.Select(self.find("#cat-mark")).select_by_visible_text("Annual inspection cost")
        holders = [e.find_element(self.By.XPATH, "..").get_attribute("data-number") for e in self.all(".holds")]
        self.assertEqual(sorted(holders), ["01.02", "03.01"])

        open_category("01.02")
        self.click('#cat-own li[data-id="12"] button.remove')
        self.wait_for(lambda: "Annual inspection cost" not in self.find("#cat-own").text, "the removal")
        open_category("01.02.001")
        self.assertNotIn("Annual inspection cost", self.find("#cat-inherited").text)
        count = self.demo.sql("SELECT COUNT(*) AS n FROM T_FaGroupItem WHERE FGroupID = 3")[0][0]["n"]
        self.assertEqual(int(count), 0)

    def test_delete_asks_naming_the_item_and_removes_it(self):
        self.log_in_and_wait("admin", served_page.ADMIN_PASSWORD)
        self.new_item("card", "Scrap me", 2)
        self.wait_for(lambda: self.row("card", "Scrap me"), "the new item")
        for answer, remains in (("#confirm-no", True), ("#confirm-yes", False)):
            self.click_in_row("card", "Scrap me", "button.delete")
            self.wait_for(lambda: self.find("#confirm-dialog").is_displayed(), "the confirmation")
            self.assertEqual(self.find("#confirm-text").text, "Delete the item “Scrap me”?")
            self.click(answer)
            self.wait_for(lambda: (self.row("card", "Scrap me") is not None) == remains, f"after {answer}")

    def test_the_clerk_sees_the_pages_read_only_and_the_server_refuses_a_forced_change(self):
        self.log_in_and_wait("clerk", served_page.CLERK_PASSWORD)
        self.assertTrue(self.find("#read-only-note").is_displayed())
        self.assertEqual(self.all("#card-new") + self.all("button.edit") + self.all("button.delete"), [])
        self.click("#tab-bill")
        self.wait_for(lambda: self.visible("#bill-table tbody tr"), "the bill item list")
        self.assertEqual(self.all("#bill-new") + self.all("#bill-view button.edit"), [])
        self.click("#tab-categories")
        self.wait_for(lambda: self.all('button.node[data-number="02"]'), "the category tree")
        self.click('button.node[data-number="02"]')
        self.wait_text("#cat-selected", "02")
        self.assertIn("Supplier", self.find("#cat-own").text)
        self.assertEqual(self.all("#cat-assign-form") + self.all("button.remove"), [])
        item = {"FShowName": "Forced", "FType": 1, "FSize": 10}
        self.assertEqual(self.fetch_status("POST", "/v1/call/CardItemUpdate/Create", {"args": [item]}), 403)
        self.assertEqual(self.fetch_status("POST", "/v1/call/CardItemUpdate/DeleteCardItem", {"args": [10]}), 403)

    def test_keyboard_labels_and_a_narrow_window(self):
        self.driver.set_window_size(400, 800)
        self.driver.get(self.server.url)
        # Logging in with the keyboard alone: the user field has the focus.
        active = self.driver.switch_to.active_element
        self.assertEqual(active.get_attribute("id"), "login-user")
        active.send_keys("admin", self.Keys.TAB, served_page.ADMIN_PASSWORD, self.Keys.ENTER)
        self.wait_for(lambda: self.all("#card-table tbody tr"), "the card item list")
        self.find("#card-new").send_keys(self.Keys.ENTER)
        self.wait_for(lambda: self.all("#card-form"), "the item form")
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "card-form-name")
        self.find("#tab-categories").send_keys(self.Keys.ENTER)
        self.wait_for(lambda: self.visible("button.node"), "the category tree")
        self.find('button.node[data-number="01"]').send_keys(self.Keys.ENTER)
        self.wait_text("#cat-selected", "01")
        # Every control of every view has a label, and nothing is wider than the window.
        unlabeled = self.driver.execute_script("""
            return [...document.querySelectorAll('input, select, textarea')].filter(e =>
                !e.labels?.length && !e.getAttribute('aria-label')).map(e => e.id || e.outerHTML);""")
        self.assertEqual(unlabeled, [])
        nameless = self.driver.execute_script("""
            return [...document.querySelectorAll('button')].filter(b => !b.textContent.trim() &&
                !b.getAttribute('aria-label')).map(b => b.outerHTML);""")
        self.assertEqual(nameless, [])
        for view in ("card", "categories"):
            self.click(f"#tab-{view}")
            width = self.driver.execute_script("return [document.documentElement.scrollWidth, window.innerWidth]")
            self.assertLessEqual(width[0], width[1], view)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--carditem", required=True)
    parser.add_argument("--screenshots", required=True)
    args, rest = parser.parse_known_args()
    PageTest.carditem = os.path.abspath(args.carditem)
    PageTest.screenshots = os.path.abspath(args.screenshots)
    os.makedirs(PageTest.screenshots, exist_ok=True)
    try:
        import selenium  # noqa: F401
    except ImportError as error:
        return missing(str(error))
    if not (os.access(served_page.CHROMIUM, os.X_OK) and os.access(served_page.CHROMEDRIVER, os.X_OK)):
        return missing(f"{served_page.CHROMIUM} or {served_page.CHROMEDRIVER} is not installed")
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


def missing(why):
    print("No browser for the page's tests: " + why, file=sys.stderr)
    return 1 if os.environ.get("CI") == "true" else SKIP


if __name__ == "__main__":
    sys.exit(main())
