// The two lists of custom items (card items and maintenance-bill items) with their form: sorting
// by column, create, edit and delete through the component's methods. What the caller may not
// change is not offered; the server refuses it anyway.
import { ApiError, call } from './api.js';
import { confirmDialog, el } from './dom.js';
import { currentLanguage, t } from './i18n.js';

export const kinds = {
  card: { list: 'GetDefineItemList', device: false, create: 'Create', update: 'Update', remove: 'DeleteCardItem' },
  bill: { list: 'GetDeviceDefineItemList', device: true, create: 'DeviceCreate', update: 'DeviceUpdate',
    remove: 'DeleteDeviceItem' },
};
const nameFields = { CHS: 'FShowName', CHT: 'FShowName_Cht', EN: 'FShowName_En' };
const types = [0, 1, 2, 3, 4, 5];

function itemOf(detail, device) {
  const name = device ? detail[nameFields[currentLanguage()]] || detail.FShowName : detail.FShowName;
  return {
    id: detail.FID, name, type: detail.FType, size: detail.FSize, scale: detail.FScale,
    required: !!detail.FFull, basic: !!detail.FBasic, gather: !!detail.FGather, multi: !!detail.FMulti,
    itemClassId: detail.FItemClassID || 0, names: device ? {
      CHS: detail.FShowName || '', CHT: detail.FShowName_Cht || '', EN: detail.FShowName_En || '',
    } : null,
  };
}

// Every item of a kind, basic or not, with its definition, in the session's language.
export async function loadItems(kind) {
  const { list, device } = kinds[kind];
  const lists = await Promise.all([call('CardItemInfo', list, [0]), call('CardItemInfo', list, [1])]);
  const ids = [...new Set(lists.flatMap((l) => (l?.Define || []).map((row) => row.FId ?? row.FID)))];
  const details = await Promise.all(ids.map((id) => call('CardItemInfo', 'GetDetail', [id, device])));
  return details.map((detail) => itemOf(detail, device));
}

let itemClasses = null;
export async function loadItemClasses() {
  itemClasses ??= await call('CardItemInfo', 'GetItemClass', [0]);
  return itemClasses;
}
export function forgetItemClasses() { itemClasses = null; }

function className(id) {
  return itemClasses?.find((c) => c.FItemClassID === id)?.FName ?? (id ? String(id) : '');
}

export function typeText(item) {
  const name = t(`type${item.type}`);
  if (item.type === 0) return `${name} (${item.size}, ${item.scale})`;
  if (item.type === 1) return `${name} (${item.size})`;
  return name;
}

const columns = [
  { key: 'name', label: 'name', value: (i) => i.name },
  { key: 'type', label: 'type', value: (i) => typeText(i), sortValue: (i) => i.type * 1e6 + i.size * 100 + i.scale },
  { key: 'required', label: 'required', flag: true },
  { key: 'basic', label: 'basic', flag: true },
  { key: 'gather', label: 'gather', flag: true },
  { key: 'multi', label: 'multi', flag: true },
  { key: 'itemClass', label: 'itemClass', value: (i) => (i.type === 4 ? className(i.itemClassId) : '') },
];

export class ItemsView {
  // `rights`: {create, update, delete} of the caller; `onError(error)` shows a failure that
  // belongs to no form; `onChanged()` runs after a change was saved.
  constructor(container, kind, rights, onError, onChanged) {
    Object.assign(this, { container, kind, rights, onError, onChanged });
    this.items = [];
    this.sort = { key: 'name', ascending: true };
  }

  async load() {
    await loadItemClasses();
    this.items = await loadItems(this.kind);
    this.render();
  }

  render() {
    const kind = this.kind;
    const heading = el('h2', { id: `${kind}-heading` }, t(kind === 'card' ? 'cardItems' : 'billItems'));
    const tools = el('div', { class: 'tools' },
      this.rights.create && el('button', { type: 'button', id: `${kind}-new`, onclick: () => this.openForm(null) },
        t('newItem')));
    this.formArea = el('div', { class: 'form-area' });
    this.container.replaceChildren(heading, tools, this.table(), this.formArea);
  }

  sorted() {
    const column = columns.find((c) => c.key === this.sort.key);
    const value = column.sortValue || column.value || ((i) => (i[column.key] ? 1 : 0));
    const collator = new Intl.Collator(document.documentElement.lang, { numeric: true });
    const rows = [...this.items].sort((a, b) => {
      const x = value(a), y = value(b);
      const order = typeof x === 'number' && typeof y === 'number' ? x - y : collator.compare(String(x), String(y));
      return order || a.id - b.id;
    });
    return this.sort.ascending ? rows : rows.reverse();
  }

  table() {
    const changeable = this.rights.update || this.rights.delete;
    const head = el('tr', {}, columns.map((c) => {
      const active = this.sort.key === c.key;
      return el('th', { scope: 'col', 'aria-sort': active ? (this.sort.ascending ? 'ascending' : 'descending') : 'none' },
        el('button', {
          type: 'button', class: 'sort', dataset: { sort: c.key }, title: t('sortBy'),
          onclick: () => {
            this.sort = { key: c.key, ascending: active ? !this.sort.ascending : true };
            this.render();
            this.container.querySelector(`button[data-sort="${c.key}"]`).focus();
          },
        }, t(c.label), active ? (this.sort.ascending ? ' ▲' : ' ▼') : ''));
    }), changeable && el('th', { scope: 'col' }, t('actions')));
    const body = el('tbody', {}, this.sorted().map((item) => el('tr', { dataset: { id: item.id } },
      columns.map((c) => el(c.key === 'name' ? 'th' : 'td', { scope: c.key === 'name' ? 'row' : null, dataset: { col: c.key } },
        c.flag ? (item[c.key] ? t('yes') : t('no')) : c.value(item))),
      changeable && el('td', { class: 'actions' },
        this.rights.update && el('button', {
          type: 'button', class: 'edit', 'aria-label': `${t('edit')} ${item.name}`, onclick: () => this.openForm(item),
        }, t('edit')),
        this.rights.delete && el('button', {
          type: 'button', class: 'delete', 'aria-label': `${t('delete')} ${item.name}`, onclick: () => this.remove(item),
        }, t('delete'))))));
    return el('div', { class: 'table-wrap' },
      el('table', { id: `${this.kind}-table`, 'aria-labelledby': `${this.kind}-heading` }, el('thead', {}, head), body));
  }

  async remove(item) {
    if (!(await confirmDialog(t('confirmDelete', item.name)))) return;
    try {
      await call('CardItemUpdate', kinds[this.kind].remove, [item.id]);
      await this.load();
      this.onChanged();
    } catch (error) {
      this.onError(error);
    }
  }

  // The name the form starts from: the one the component keeps in FShowName. It stores no other
  // from a form (a card item's name stands for every language; a bill item's translations come
  // from elsewhere), so the form offers that one only.
  async storedName(item) {
    if (item.names) return item.names.CHS;
    const detail = await call('CardItemInfo', 'GetDetail', [item.id, false], 'CHS');
    return detail.FShowName || '';
  }

  async openForm(item) {
    let name = '';
    if (item) {
      try {
        name = await this.storedName(item);
      } catch (error) {
        this.onError(error);
        return;
      }
    }
    const p = `${this.kind}-form`;
    const field = (id, label, input) => el('div', { class: 'field', id: `${id}-field` }, el('label', { for: id }, label), input);
    const number = (id, value, min, max) => el('input', { id, type: 'number', min, max, step: 1, value, required: true });
    const check = (id, label, checked) => el('div', { class: 'check' },
      el('input', { id, type: 'checkbox', checked }), el('label', { for: id }, label));
    const typeSelect = el('select', { id: `${p}-type` },
      types.map((n) => el('option', { value: n, selected: item ? item.type === n : n === 1 }, t(`type${n}`))));
    const classSelect = el('select', { id: `${p}-class` },
      itemClasses.map((c) => el('option', { value: c.FItemClassID, selected: item?.itemClassId === c.FItemClassID },
        `${c.FNumber} ${c.FName}`)));
    const error = el('p', { id: `${p}-error`, class: 'message', role: 'alert' });
    const form = el('form', { id: p, class: 'item-form', novalidate: true, 'aria-labelledby': `${p}-title` },
      el('h3', { id: `${p}-title` }, item ? `${t('editItemTitle')}: ${item.name}` : t('newItemTitle')),
      field(`${p}-name`, t('name'), el('input', { id: `${p}-name`, value: name, required: true, maxlength: 80 })),
      field(`${p}-type`, t('type'), typeSelect),
      field(`${p}-size`, t('size'), number(`${p}-size`, item ? item.size : 40, 1, 255)),
      field(`${p}-scale`, t('scale'), number(`${p}-scale`, item ? item.scale : 2, 0, 10)),
      field(`${p}-class`, t('itemClass'), classSelect),
      el('fieldset', { class: 'checks' }, el('legend', {}, t('options')),
        check(`${p}-required`, t('required'), item?.required),
        check(`${p}-basic`, t('basic'), item?.basic),
        check(`${p}-gather`, t('gather'), item?.gather),
        check(`${p}-multi`, t('multi'), item?.multi)),
      error,
      el('div', { class: 'buttons' },
        el('button', { type: 'submit', id: `${p}-save` }, t('save')),
        el('button', { type: 'button', id: `${p}-cancel`, onclick: () => this.formArea.replaceChildren() }, t('cancel'))));
    const value = (suffix) => form.querySelector(`#${p}-${suffix}`);
    // Only what the chosen type allows is offered: a size for text, a size and a scale for a
    // number, an item class for an accounting item.
    const offer = () => {
      const type = Number(typeSelect.value);
      for (const [suffix, shown] of [['size', type === 0 || type === 1], ['scale', type === 0], ['class', type === 4]]) {
        value(`${suffix}-field`).hidden = !shown;
        value(suffix).disabled = !shown;
      }
    };
    typeSelect.addEventListener('change', offer);
    offer();
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      error.textContent = '';
      const type = Number(typeSelect.value);
      const prop = {
        FShowName: value('name').value.trim(), FType: type,
        FFull: value('required').checked ? 1 : 0, FBasic: value('basic').checked ? 1 : 0,
        FGather: value('gather').checked ? 1 : 0, FMulti: value('multi').checked ? 1 : 0,
      };
      if (type === 0 || type === 1) prop.FSize = Number(value('size').value);
      if (type === 0) prop.FScale = Number(value('scale').value);
      prop.FItemClassID = type === 4 ? Number(classSelect.value) : 0;
      try {
        const { create, update } = kinds[this.kind];
        if (item) await call('CardItemUpdate', update, [item.id, prop]);
        else await call('CardItemUpdate', create, [prop]);
        this.formArea.replaceChildren();
        await this.load();
        this.onChanged();
      } catch (failure) {
        if (!(failure instanceof ApiError) || failure.status === 401) this.onError(failure);
        else error.textContent = failure.message;
      }
    });
    this.formArea.replaceChildren(form);
    value('name').focus();
  }
}
