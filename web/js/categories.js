// The category tree with, for the chosen category, the items it holds itself and those it
// inherits from its ancestors; assigning and removing items; marking the categories that hold an
// item.
import { call, categoryTree } from './api.js';
import { el } from './dom.js';
import { t } from './i18n.js';

const methods = {
  card: { assign: 'CreateGroupItem', remove: 'DeleteGroupItem', field: 'cardItems' },
  bill: { assign: 'CreateDeviceGroupItem', remove: 'DeleteDeviceGroupItem', field: 'billItems' },
};

export class CategoriesView {
  // `itemsOf(kind)`: the loaded items of a kind; `onError(error)` shows a failure.
  constructor(container, rights, itemsOf, onError) {
    Object.assign(this, { container, rights, itemsOf, onError });
    this.kind = 'card';
    this.selected = null;
    this.marked = 0;
    this.categories = [];
  }

  async load() {
    const tree = await categoryTree();
    this.categories = tree.categories;
    this.offered = null;
    if (this.selected) this.offered = await this.offeredItems(this.selected);
    this.render();
  }

  byId(id) { return this.categories.find((c) => c.id === id); }
  label(category) { return `${category.number} ${category.name}`; }
  own(category) { return category[methods[this.kind].field]; }
  itemName(id) { return this.itemsOf(this.kind).find((i) => i.id === id)?.name ?? `#${id}`; }

  // The items a category offers, its own and its ancestors', as the component lists them.
  async offeredItems(id) {
    const rows = await call('CardItemInfo', 'GetGroupCardItems', [id, this.kind === 'card']);
    return (rows || []).map((row) => row.FID ?? row.FId);
  }

  async select(id) {
    try {
      this.offered = await this.offeredItems(id);
      this.selected = id;
      this.render();
      this.container.querySelector(`button.node[data-id="${id}"]`)?.focus();
    } catch (error) {
      this.onError(error);
    }
  }

  render() {
    const items = this.itemsOf(this.kind);
    const kindSelect = el('select', { id: 'cat-kind', onchange: async (e) => {
      this.kind = e.target.value;
      this.marked = 0;
      await this.load().catch(this.onError);
      this.container.querySelector('#cat-kind').focus();
    } },
    el('option', { value: 'card', selected: this.kind === 'card' }, t('cardItems')),
    el('option', { value: 'bill', selected: this.kind === 'bill' }, t('billItems')));
    const markSelect = el('select', { id: 'cat-mark', onchange: (e) => {
      this.marked = Number(e.target.value);
      this.render();
      this.container.querySelector('#cat-mark').focus();
    } },
    el('option', { value: 0 }, t('none')),
    items.map((i) => el('option', { value: i.id, selected: this.marked === i.id }, i.name)));
    const controls = el('div', { class: 'tools' },
      el('div', { class: 'field' }, el('label', { for: 'cat-kind' }, t('kind')), kindSelect),
      el('div', { class: 'field' }, el('label', { for: 'cat-mark' }, t('showHolders')), markSelect));
    this.container.replaceChildren(el('h2', { id: 'cat-heading' }, t('categories')), controls,
      el('div', { class: 'split' },
        el('nav', { class: 'tree', 'aria-label': t('tree') }, this.branch(0)),
        el('section', { class: 'panel', id: 'cat-panel', 'aria-live': 'polite' }, this.panel())));
  }

  branch(parentId) {
    const children = this.categories.filter((c) => c.parentId === parentId);
    if (!children.length) return null;
    return el('ul', { id: parentId === 0 ? 'cat-tree' : null }, children.map((c) => {
      const holds = this.marked && this.own(c).includes(this.marked);
      const count = this.own(c).length;
      return el('li', { dataset: { number: c.number } },
        el('button', {
          type: 'button', class: 'node', dataset: { id: c.id, number: c.number },
          'aria-current': this.selected === c.id ? 'true' : null, onclick: () => this.select(c.id),
        }, this.label(c),
        count ? el('span', { class: 'count' }, ` (${count})`) : null,
        holds ? el('span', { class: 'holds', title: t('holdsItem') }, ' ●', el('span', { class: 'visually-hidden' }, t('holdsItem'))) : null),
        this.branch(c.id));
    }));
  }

  // The nearest ancestor of a category (itself excluded) that holds the item.
  holder(category, itemId) {
    for (let c = this.byId(category.parentId); c; c = this.byId(c.parentId)) if (this.own(c).includes(itemId)) return c;
    return null;
  }

  panel() {
    const category = this.selected && this.byId(this.selected);
    if (!category) return el('p', {}, t('chooseCategory'));
    const own = this.own(category);
    const inherited = (this.offered || []).filter((id) => !own.includes(id));
    const ownList = el('ul', { id: 'cat-own' }, own.length ? own.map((id) => el('li', { dataset: { id } },
      el('span', { class: 'item-name' }, this.itemName(id)), ' ', el('span', { class: 'tag' }, t('own')),
      this.rights.delete && el('button', {
        type: 'button', class: 'remove', 'aria-label': `${t('remove')} ${this.itemName(id)}`,
        onclick: () => this.change('remove', category, id),
      }, t('remove')))) : el('li', { class: 'empty' }, t('none')));
    const inheritedList = el('ul', { id: 'cat-inherited' }, inherited.length ? inherited.map((id) => {
      const from = this.holder(category, id);
      return el('li', { dataset: { id } }, el('span', { class: 'item-name' }, this.itemName(id)), ' ',
        el('span', { class: 'tag inherited' }, t('inheritedFrom', from ? this.label(from) : '…')));
    }) : el('li', { class: 'empty' }, t('none')));
    const assignable = this.itemsOf(this.kind).filter((i) => !(this.offered || []).includes(i.id));
    const assign = this.rights.create && el('form', { id: 'cat-assign-form', class: 'tools', onsubmit: (e) => {
      e.preventDefault();
      const id = Number(this.container.querySelector('#cat-assign').value);
      if (id) this.change('assign', category, id);
    } },
    el('div', { class: 'field' }, el('label', { for: 'cat-assign' }, t('itemToAssign')),
      el('select', { id: 'cat-assign' }, assignable.map((i) => el('option', { value: i.id }, i.name)))),
    el('button', { type: 'submit', id: 'cat-assign-button', disabled: !assignable.length }, t('assign')));
    return [el('h3', { id: 'cat-selected' }, this.label(category)),
      el('h4', {}, t('ownItems')), ownList, el('h4', {}, t('inheritedItems')), inheritedList, assign];
  }

  async change(what, category, itemId) {
    const prop = { FGroupID: category.id, FFieldId: itemId, FGroupName: category.name, FShowName: this.itemName(itemId) };
    try {
      await call('CardItemUpdate', methods[this.kind][what], [prop]);
      await this.load();
      this.container.querySelector(what === 'assign' ? '#cat-assign' : `button.node[data-id="${category.id}"]`)?.focus();
    } catch (error) {
      this.onError(error);
    }
  }
}
