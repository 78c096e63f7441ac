// The administrator's page: log in, then the two item lists and the category tree, each driven
// through the server's /v1 API.
import { ApiError, currentSession, logIn, logOut, categoryTree } from './api.js';
import { CategoriesView } from './categories.js';
import { forgetItemClasses, ItemsView } from './items.js';
import { setLanguage, t } from './i18n.js';

const $ = (id) => document.getElementById(id);
let views = null;

function showMessage(text) { $('work-message').textContent = text; }

function showLogin(message = '') {
  views = null;
  $('work-view').hidden = true;
  $('logout').hidden = true;
  $('who').textContent = '';
  $('login-view').hidden = false;
  $('login-message').textContent = message;
  $('login-password').value = '';
  $('login-user').focus();
}

function onError(error) {
  if (error instanceof ApiError && error.status === 401) {
    sessionStorage.clear();
    showLogin(t('sessionEnded'));
  } else {
    showMessage(error.message);
  }
}

function showView(name) {
  for (const tab of $('tabs').querySelectorAll('button')) {
    const active = tab.dataset.view === name;
    if (active) tab.setAttribute('aria-current', 'page'); else tab.removeAttribute('aria-current');
    $(`${tab.dataset.view}-view`).hidden = !active;
  }
  showMessage('');
  const view = views[name];
  view.load().catch(onError);
}

async function enterWork(session) {
  setLanguage(session.language);
  forgetItemClasses();
  $('login-view').hidden = true;
  $('work-view').hidden = false;
  $('logout').hidden = false;
  $('who').textContent = t('signedIn', session.user, session.source);
  const { rights } = await categoryTree();
  $('read-only-note').hidden = rights.create || rights.update || rights.delete;
  const refresh = () => views && views.categories.load().catch(onError);
  const card = new ItemsView($('card-view'), 'card', rights, onError, refresh);
  const bill = new ItemsView($('bill-view'), 'bill', rights, onError, refresh);
  views = { card, bill };
  // The tree names the items of both kinds, so both lists are loaded before it.
  await Promise.all([card.load(), bill.load()]);
  views.categories = new CategoriesView($('categories-view'), rights, (kind) => views[kind].items, onError);
  await views.categories.load();
  showView('card');
  $('tab-card').focus();
}

function start() {
  $('login-language').addEventListener('change', (e) => setLanguage(e.target.value));
  $('login-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    $('login-message').textContent = '';
    const user = $('login-user').value.trim(), password = $('login-password').value;
    if (!user || !password) {
      $('login-message').textContent = `${t('user')} / ${t('password')}?`;
      return;
    }
    try {
      const session = await logIn(user, password, $('login-source').value.trim(), $('login-language').value);
      $('login-password').value = '';
      await enterWork(session);
    } catch (error) {
      if (error instanceof ApiError && $('login-view').hidden === false) $('login-message').textContent = error.message;
      else onError(error);
    }
  });
  $('logout').addEventListener('click', async () => {
    await logOut();
    showLogin();
  });
  for (const tab of $('tabs').querySelectorAll('button')) tab.addEventListener('click', () => showView(tab.dataset.view));

  const session = currentSession();
  if (session) {
    $('login-language').value = session.language;
    enterWork(session).catch(onError);
  } else {
    setLanguage($('login-language').value);
    $('login-user').focus();
  }
}

start();
