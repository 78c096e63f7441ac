// The page's own words in the three languages of the suite. The server's messages come in the
// session's language from the server and are shown as they are.
const words = {
  title: ['自定义项目', '自定義項目', 'Custom items'],
  login: ['登录', '登入', 'Log in'],
  loginButton: ['登录', '登入', 'Log in'],
  logout: ['退出', '登出', 'Log out'],
  user: ['用户', '使用者', 'User'],
  password: ['密码', '密碼', 'Password'],
  source: ['数据源', '資料來源', 'Data source'],
  sourceHint: ['服务器有多个数据源时填写', '伺服器有多個資料來源時填寫', 'Needed when the server has several'],
  language: ['语言', '語言', 'Language'],
  cardItems: ['卡片项目', '卡片項目', 'Card items'],
  billItems: ['检修单项目', '檢修單項目', 'Bill items'],
  categories: ['类别', '類別', 'Categories'],
  readOnly: ['只读：您没有修改项目的权限。', '唯讀：您沒有修改項目的權限。', 'Read-only: you may not change items.'],
  newItem: ['新建项目', '新增項目', 'New item'],
  edit: ['修改', '修改', 'Edit'],
  delete: ['删除', '刪除', 'Delete'],
  cancel: ['取消', '取消', 'Cancel'],
  save: ['保存', '儲存', 'Save'],
  name: ['名称', '名稱', 'Name'],
  type: ['类型', '類型', 'Type'],
  size: ['长度', '長度', 'Size'],
  scale: ['小数位', '小數位', 'Scale'],
  required: ['必录', '必錄', 'Required'],
  basic: ['基本', '基本', 'Basic'],
  gather: ['汇总', '彙總', 'Gather'],
  multi: ['多值', '多值', 'Multi'],
  itemClass: ['核算项目类别', '核算項目類別', 'Item class'],
  actions: ['操作', '操作', 'Actions'],
  options: ['选项', '選項', 'Options'],
  yes: ['是', '是', 'Yes'],
  no: ['否', '否', 'No'],
  type0: ['数值', '數值', 'Number'],
  type1: ['文本', '文字', 'Text'],
  type2: ['日期', '日期', 'Date'],
  type3: ['逻辑', '邏輯', 'Logical'],
  type4: ['核算项目', '核算項目', 'Accounting item'],
  type5: ['图片', '圖片', 'Picture'],
  newItemTitle: ['新建项目', '新增項目', 'New item'],
  editItemTitle: ['修改项目', '修改項目', 'Edit item'],
  confirmDelete: ['删除项目“{0}”？', '刪除項目「{0}」？', 'Delete the item “{0}”?'],
  signedIn: ['{0}（{1}）', '{0}（{1}）', '{0} ({1})'],
  tree: ['类别树', '類別樹', 'Category tree'],
  kind: ['项目种类', '項目種類', 'Kind of items'],
  ownItems: ['本类别的项目', '本類別的項目', 'Items of this category'],
  inheritedItems: ['继承的项目', '繼承的項目', 'Inherited items'],
  inheritedFrom: ['继承自 {0}', '繼承自 {0}', 'inherited from {0}'],
  own: ['本类别', '本類別', 'own'],
  assign: ['分配', '分配', 'Assign'],
  remove: ['移除', '移除', 'Remove'],
  itemToAssign: ['要分配的项目', '要分配的項目', 'Item to assign'],
  showHolders: ['标出含有此项目的类别', '標出含有此項目的類別', 'Mark the categories that hold'],
  holdsItem: ['含有所选项目', '含有所選項目', 'holds the marked item'],
  none: ['（无）', '（無）', '(none)'],
  chooseCategory: ['请在类别树中选择一个类别。', '請在類別樹中選擇一個類別。', 'Choose a category in the tree.'],
  sessionEnded: ['会话已结束，请重新登录。', '工作階段已結束，請重新登入。', 'The session has ended; log in again.'],
  sortBy: ['按此列排序', '按此欄排序', 'Sort by this column'],
};

const index = { CHS: 0, CHT: 1, EN: 2 };
const htmlLang = { CHS: 'zh-CN', CHT: 'zh-TW', EN: 'en' };
let language = 'CHS';

export function setLanguage(code) {
  language = code in index ? code : 'CHS';
  document.documentElement.lang = htmlLang[language];
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = t(element.dataset.text);
  document.title = t('title');
}

export function currentLanguage() { return language; }

export function t(key, ...values) {
  const text = words[key]?.[index[language]] ?? key;
  return text.replace(/\{(\d)\}/g, (_, n) => String(values[Number(n)]));
}
