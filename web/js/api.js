// The server's /v1 API as the page uses it. The session (token, user, language) lives in this
// tab's session storage, never in a URL.
const key = 'carditem.session';

export class ApiError extends Error {
  constructor(status, error) {
    super(error?.description || `HTTP ${status}`);
    this.status = status;
    this.error = error || {};
  }
}

export function currentSession() {
  const text = sessionStorage.getItem(key);
  return text ? JSON.parse(text) : null;
}

// Requests under way, shown as the page's data-busy attribute, so that whoever drives the page
// (a person's assistive tool, the browser tests) can tell when it has settled.
let underWay = 0;
function markBusy(change) {
  underWay += change;
  document.body.dataset.busy = String(underWay);
}

async function send(method, path, body, token) {
  markBusy(+1);
  try {
    return await exchange(method, path, body, token);
  } finally {
    markBusy(-1);
  }
}

async function exchange(method, path, body, token) {
  const headers = { Accept: 'application/json' };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (token) headers.Authorization = `Bearer ${token}`;
  const response = await fetch(path, {
    method, headers, body: body === undefined ? undefined : JSON.stringify(body),
    cache: 'no-store', credentials: 'omit',
  });
  let answer = null;
  try { answer = await response.json(); } catch { answer = null; }
  if (!response.ok) throw new ApiError(response.status, answer?.error);
  return answer;
}

export async function logIn(user, password, source, language) {
  const session = await send('POST', '/v1/login', { user, password, source: source || null, language });
  sessionStorage.setItem(key, JSON.stringify(session));
  return session;
}

export async function logOut() {
  const session = currentSession();
  sessionStorage.removeItem(key);
  if (session) await send('POST', '/v1/logout', undefined, session.token).catch(() => {});
}

// A component method's result; `language` asks for the component's texts in another language.
export async function call(className, method, args, language) {
  const body = { args };
  if (language) body.language = language;
  const answer = await send('POST', `/v1/call/${className}/${method}`, body, currentSession()?.token);
  return answer.result;
}

export function categoryTree() {
  return send('GET', '/v1/categories', undefined, currentSession()?.token);
}
