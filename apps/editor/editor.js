// The sheet editor's page: sheets as tabs, selection, the property panel,
// dragging, undo/redo and save, all through the server's JSON API.
'use strict';

const SVG_NS = 'http://www.w3.org/2000/svg';
const POLL_MS = 800;
// A press that moves less than this (screen pixels) is a click, not a drag.
const DRAG_THRESHOLD_PX = 3;
const UNREACHABLE = 'the server does not answer';

const query = new URLSearchParams(location.search);
const token = query.get('token') || sessionStorage.getItem('qim-token') || '';
if (query.has('token')) {
  sessionStorage.setItem('qim-token', token);
  // The token stays out of the address bar, history and bookmarks.
  history.replaceState(null, '', location.pathname);
}

const state = { version: -1, dirty: false, sheets: [], sheetId: null, elements: [], selected: null, busy: false };
const $ = (id) => document.getElementById(id);

async function api(method, path, body) {
  const init = { method, headers: { 'X-Qim-Token': token } };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const response = await fetch(path, init);
  let data = {};
  try { data = await response.json(); } catch (e) { data = { error: 'HTTP ' + response.status }; }
  return { ok: response.ok, status: response.status, data };
}

function showError(text) { $('error').textContent = text || ''; }

function applyState(data) {
  if (data.version === undefined) return;
  state.version = data.version;
  state.dirty = data.dirty;
  $('undo').disabled = !data.canUndo;
  $('redo').disabled = !data.canRedo;
  const status = $('status');
  status.textContent = data.dirty ? 'unsaved edits' : 'saved';
  status.classList.toggle('dirty', data.dirty);
}

function renderTabs() {
  const tabs = $('tabs');
  tabs.replaceChildren();
  for (const sheet of state.sheets) {
    const tab = document.createElement('button');
    tab.type = 'button';
    tab.className = 'tab' + (sheet.id === state.sheetId ? ' current' : '');
    tab.dataset.sheet = sheet.id;
    tab.textContent = sheet.name;
    tab.addEventListener('click', () => { selectElement(null); loadSheet(sheet.id); });
    tabs.append(tab);
  }
}

async function loadSheets() {
  const reply = await api('GET', '/api/sheets');
  if (!reply.ok) return showError(reply.data.error);
  state.sheets = reply.data.sheets;
  if (!state.sheets.some((s) => s.id === state.sheetId)) state.sheetId = state.sheets.length ? state.sheets[0].id : null;
  applyState(reply.data);
  renderTabs();
  if (state.sheetId !== null) await loadSheet(state.sheetId);
}

// Sheet millimetres (Y up) to picture units (Y down) and back.
const toPicture = (x, y) => [x, -y];

function rect(x, y, width, height, cls) {
  const r = document.createElementNS(SVG_NS, 'rect');
  r.setAttribute('x', x);
  r.setAttribute('y', y);
  r.setAttribute('width', Math.max(width, 0.1));
  r.setAttribute('height', Math.max(height, 0.1));
  r.setAttribute('class', cls);
  return r;
}

// The element's extent in picture units: the server's box, else what was drawn for it.
function extentOf(svg, element) {
  if (element.box) {
    const [x0, y0, x1, y1] = element.box;
    return { x: x0, y: -y1, width: x1 - x0, height: y1 - y0 };
  }
  const group = svg.querySelector(`g[data-element="${element.id}"]`);
  return group ? group.getBBox() : null;
}

async function loadSheet(id) {
  const reply = await api('GET', '/api/sheets/' + id);
  if (!reply.ok) return showError(reply.data.error);
  state.sheetId = id;
  state.elements = reply.data.elements;
  applyState(reply.data);
  const parsed = new DOMParser().parseFromString(reply.data.svg, 'image/svg+xml');
  const svg = document.importNode(parsed.documentElement, true);
  svg.removeAttribute('width');
  svg.removeAttribute('height');
  const host = $('sheet');
  host.replaceChildren(svg);
  const overlay = document.createElementNS(SVG_NS, 'g');
  overlay.id = 'overlay';
  svg.append(overlay);
  // Viewports below, frames over them, titles on top: the smaller target wins.
  const order = { viewport: 0, frame: 1, title: 2 };
  const elements = [...state.elements].sort((a, b) => order[a.kind] - order[b.kind]);
  for (const element of elements) {
    const extent = extentOf(svg, element);
    if (!extent) continue;
    const hit = rect(extent.x, extent.y, extent.width, extent.height, 'hit');
    hit.dataset.id = element.id;
    hit.dataset.kind = element.kind;
    hit.addEventListener('pointerdown', (event) => startDrag(event, element));
    overlay.append(hit);
  }
  renderTabs();
  drawSelection();
}

function drawSelection() {
  const svg = $('sheet').querySelector('svg');
  if (!svg) return;
  for (const old of svg.querySelectorAll('.outline, .grip')) old.remove();
  for (const hit of svg.querySelectorAll('.hit')) hit.classList.toggle('selected', Number(hit.dataset.id) === state.selected);
  const element = state.elements.find((e) => e.id === state.selected);
  if (!element) return;
  const extent = extentOf(svg, element);
  if (!extent) return;
  const overlay = svg.querySelector('#overlay');
  const outline = rect(extent.x, extent.y, extent.width, extent.height, 'outline');
  outline.id = 'outline';
  overlay.append(outline);
  if (element.grip) {
    const [gx, gy] = toPicture(element.grip[0], element.grip[1]);
    const size = 3.5;
    const grip = rect(gx - size / 2, gy - size / 2, size, size, 'grip');
    grip.id = 'grip';
    overlay.append(grip);
  }
}

async function selectElement(id) {
  state.selected = id;
  drawSelection();
  await loadPanel();
}

async function loadPanel() {
  const panel = $('panel');
  if (state.selected === null) {
    delete panel.dataset.element;
    panel.innerHTML = '<p class="hint">Click a title, a viewport or a frame.</p>';
    return;
  }
  const reply = await api('GET', `/api/elements/${state.selected}/panel`);
  if (!reply.ok) return showError(reply.data.error);
  if (updatePanel(panel, reply.data)) return;
  const heading = document.createElement('h2');
  heading.textContent = `${reply.data.kind || 'element'} ${reply.data.id}`;
  const parts = [heading];
  let group = null;
  for (const parameter of reply.data.parameters) {
    if (parameter.group !== group) {
      group = parameter.group;
      const h = document.createElement('h3');
      h.textContent = group || '—';
      parts.push(h);
    }
    parts.push(fieldOf(parameter));
  }
  panel.replaceChildren(...parts);
  panel.dataset.element = reply.data.id;
}

// The same element's panel again: values updated in place, so what the user
// is typing and the fields themselves stay.
function updatePanel(panel, data) {
  if (panel.dataset.element !== String(data.id)) return false;
  const inputs = [...panel.querySelectorAll('input')];
  if (inputs.length !== data.parameters.length) return false;
  if (!data.parameters.every((p, i) => inputs[i].dataset.parameter === String(p.id))) return false;
  data.parameters.forEach((parameter, i) => {
    const input = inputs[i];
    input.disabled = parameter.readOnly;
    if (document.activeElement !== input || !input.classList.contains('typing')) input.value = parameter.value;
  });
  return true;
}

function fieldOf(parameter) {
  const row = document.createElement('div');
  row.className = 'field' + (parameter.readOnly ? ' readonly' : '');
  const label = document.createElement('label');
  const input = document.createElement('input');
  const message = document.createElement('span');
  input.id = 'parameter-' + parameter.id;
  input.dataset.parameter = parameter.id;
  input.dataset.name = parameter.name;
  input.value = parameter.value;
  input.disabled = parameter.readOnly;
  label.htmlFor = input.id;
  label.textContent = parameter.name;
  label.title = parameter.definition;
  message.className = 'message';
  input.addEventListener('input', () => input.classList.add('typing'));
  input.addEventListener('change', () => {
    input.classList.remove('typing');
    editParameter(parameter.id, input.value, message);
  });
  row.append(label, input, message);
  return row;
}

async function editParameter(parameterId, value, message) {
  const reply = await api('POST', `/api/elements/${state.selected}/edit`, { parameter: parameterId, value });
  if (!reply.ok) {
    message.textContent = reply.data.error;
    return;
  }
  message.textContent = '';
  applyState(reply.data);
  await refresh();
}

function startDrag(event, element) {
  if (event.button !== 0) return;
  event.preventDefault();
  const svg = $('sheet').querySelector('svg');
  const box = svg.getBoundingClientRect();
  // Millimetres per screen pixel, from the picture's viewBox.
  const scale = svg.viewBox.baseVal.width / box.width;
  const start = { x: event.clientX, y: event.clientY };
  const moved = [...svg.querySelectorAll(`g[data-element="${element.id}"], .hit[data-id="${element.id}"], .outline, .grip`)];
  let dragging = false;
  const target = event.target;
  target.setPointerCapture(event.pointerId);
  const onMove = (e) => {
    const dx = e.clientX - start.x;
    const dy = e.clientY - start.y;
    if (!dragging && Math.hypot(dx, dy) < DRAG_THRESHOLD_PX) return;
    dragging = state.selected === element.id;
    if (!dragging) return;
    for (const node of moved) node.setAttribute('transform', `translate(${dx * scale} ${dy * scale})`);
  };
  const onUp = async (e) => {
    target.removeEventListener('pointermove', onMove);
    target.removeEventListener('pointerup', onUp);
    if (!dragging) {
      if (state.selected !== element.id) await selectElement(element.id);
      return;
    }
    const dx = (e.clientX - start.x) * scale;
    const dy = -(e.clientY - start.y) * scale;
    const reply = await api('POST', `/api/elements/${element.id}/move`, { dx, dy });
    if (!reply.ok) showError(reply.data.error);
    else showError('');
    await refresh();
  };
  target.addEventListener('pointermove', onMove);
  target.addEventListener('pointerup', onUp);
}

// Everything the document's change may have touched: sheet names, the picture, the panel.
// A refresh asked for while one runs is made once more after it.
async function refresh() {
  if (state.busy) {
    state.again = true;
    return;
  }
  state.busy = true;
  document.body.dataset.busy = 'yes';
  try {
    do {
      state.again = false;
      await loadSheets();
      await loadPanel();
    } while (state.again);
  } finally {
    state.busy = false;
    delete document.body.dataset.busy;
    // What the page shows is of this version (the tests wait for it).
    document.body.dataset.shownVersion = state.version;
  }
}

async function command(path) {
  const reply = await api('POST', path);
  if (!reply.ok) return showError(reply.data.error);
  showError('');
  applyState(reply.data);
  await refresh();
}

// Other tabs on the same document: a new version means someone changed it.
async function poll() {
  try {
    if (!state.busy) {
      const reply = await api('GET', '/api/state');
      if ($('error').textContent === UNREACHABLE) showError('');
      if (reply.ok && reply.data.version !== state.version) {
        const changedElsewhere = state.version !== -1;
        applyState(reply.data);
        if (changedElsewhere) await refresh();
      }
    }
  } catch (error) {
    // The server stopped or the network failed: say so and keep asking.
    showError(UNREACHABLE);
  }
  setTimeout(poll, POLL_MS);
}

window.addEventListener('beforeunload', (event) => {
  if (!state.dirty) return;
  event.preventDefault();
  event.returnValue = '';
});

$('save').addEventListener('click', () => command('/api/save'));
$('undo').addEventListener('click', () => command('/api/undo'));
$('redo').addEventListener('click', () => command('/api/redo'));
refresh().then(poll);
