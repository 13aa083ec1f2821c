// The file-sharing page: lists a folder of the shared Documents folder, enters and leaves
// folders, downloads, uploads and creates folders through the server's small JSON API.
//
// Every name from the server reaches the page through textContent or an attribute set
// from script, never as markup, and every path travels URL-encoded. The server's content
// security policy forbids inline script and style, so this file and style.css are all.
"use strict";

(() => {
  const ROOT_TITLE = "Documents";

  const elements = {
    back: document.getElementById("back"),
    folderName: document.getElementById("folder-name"),
    crumbs: document.getElementById("crumbs"),
    fileInput: document.getElementById("file-input"),
    newFolder: document.getElementById("new-folder"),
    folderForm: document.getElementById("folder-form"),
    folderField: document.getElementById("folder-field"),
    folderCancel: document.getElementById("folder-cancel"),
    upload: document.getElementById("upload"),
    uploadLabel: document.getElementById("upload-label"),
    uploadProgress: document.getElementById("upload-progress"),
    message: document.getElementById("message"),
    messageLines: document.getElementById("message-lines"),
    messageRetry: document.getElementById("message-retry"),
    messageClose: document.getElementById("message-close"),
    entries: document.getElementById("entries"),
    empty: document.getElementById("empty"),
    drop: document.getElementById("drop"),
  };

  // The folder on show, as the server resolved it ("" is the root), and a counter that
  // lets a late answer for a folder the user already left be ignored.
  let currentPath = "";
  let listGeneration = 0;
  // Uploads run one batch after another, each into the folder it was started in.
  let uploadQueue = Promise.resolve();

  // ---- Paths and the URL hash ---------------------------------------------------------

  function splitPath(path) {
    return path.split("/").filter((part) => part !== "");
  }

  function joinPath(parts) {
    return parts.join("/");
  }

  function parentOf(path) {
    return joinPath(splitPath(path).slice(0, -1));
  }

  function childOf(path, name) {
    return joinPath([...splitPath(path), name]);
  }

  // "#/Music/Live" holds the folder; each name is percent-encoded so that "#", "%", "?",
  // "&" and spaces inside a name survive the trip through the address bar.
  function hashFor(path) {
    return "#/" + splitPath(path).map(encodeURIComponent).join("/");
  }

  function pathFromHash() {
    const hash = window.location.hash.replace(/^#\/?/, "");
    try {
      return joinPath(hash.split("/").filter((part) => part !== "").map(decodeURIComponent));
    } catch {
      return ""; // a hand-typed, malformed escape: show the root
    }
  }

  function apiURL(endpoint, path) {
    return endpoint + "?" + new URLSearchParams({ path }).toString();
  }

  // ---- Formatting ---------------------------------------------------------------------

  const UNITS = [
    ["KB", 0],
    ["MB", 1],
    ["GB", 2],
    ["TB", 2],
    ["PB", 2],
    ["EB", 2],
  ];

  // File sizes in decimal units, as the app shows them: "999 bytes", "12 KB", "3.4 MB",
  // "1.23 GB"; rounded half up, and a value that rounds to 1,000 moves to the next unit.
  function formatSize(bytes) {
    if (bytes < 1000) {
      return bytes === 1 ? "1 byte" : `${bytes} bytes`;
    }
    for (let index = 0; index < UNITS.length; index += 1) {
      const [unit, decimals] = UNITS[index];
      const scaled = Math.round(bytes / 10 ** (3 * (index + 1) - decimals));
      if (index + 1 < UNITS.length && scaled >= 1000 * 10 ** decimals) {
        continue;
      }
      let text = (scaled / 10 ** decimals).toFixed(decimals);
      if (decimals > 0) {
        text = text.replace(/\.?0+$/, ""); // "35.0" → "35", "1.30" → "1.3"
      }
      return `${text} ${unit}`;
    }
    return `${bytes} bytes`;
  }

  const dateFormat = new Intl.DateTimeFormat(undefined, { dateStyle: "short", timeStyle: "short" });

  function formatDate(milliseconds) {
    const date = new Date(milliseconds);
    return Number.isNaN(date.getTime()) ? "" : dateFormat.format(date);
  }

  // ---- Talking to the server ----------------------------------------------------------

  // The server's own sentence from a JSON error body, else one made from the status.
  function errorSentence(status, bodyText) {
    try {
      const body = JSON.parse(bodyText);
      if (body && typeof body.error === "string" && body.error.trim() !== "") {
        return body.error;
      }
    } catch {
      // not JSON: fall through
    }
    if (status === 0) {
      return "Vorn could not be reached. Check that file sharing is still on.";
    }
    return `The server answered with error ${status}.`;
  }

  class RequestError extends Error {
    constructor(status, sentence) {
      super(sentence);
      this.status = status;
    }
  }

  async function requestJSON(url, options = {}) {
    let response;
    try {
      response = await fetch(url, { cache: "no-store", credentials: "same-origin", ...options });
    } catch {
      throw new RequestError(0, errorSentence(0, ""));
    }
    const text = await response.text();
    if (!response.ok) {
      throw new RequestError(response.status, errorSentence(response.status, text));
    }
    try {
      return JSON.parse(text);
    } catch {
      throw new RequestError(response.status, "The server sent an answer the page does not understand.");
    }
  }

  // ---- Messages -----------------------------------------------------------------------

  let retryAction = null;

  function messageLine(text) {
    const line = document.createElement("p");
    line.textContent = text;
    return line;
  }

  function showMessage(text, { error = false, retry = null } = {}) {
    elements.messageLines.replaceChildren(messageLine(text));
    elements.message.classList.toggle("error", error);
    elements.message.setAttribute("role", error ? "alert" : "status");
    retryAction = retry;
    elements.messageRetry.hidden = retry === null;
    elements.message.hidden = false;
  }

  // Adds a sentence below the one on show (an upload error, then the folder it found gone).
  function addToMessage(text, { error = false } = {}) {
    if (elements.message.hidden) {
      showMessage(text, { error });
      return;
    }
    elements.messageLines.append(messageLine(text));
    if (error) {
      elements.message.classList.add("error");
      elements.message.setAttribute("role", "alert");
    }
  }

  function clearMessage() {
    elements.message.hidden = true;
    elements.messageLines.replaceChildren();
    retryAction = null;
  }

  elements.messageClose.addEventListener("click", clearMessage);
  elements.messageRetry.addEventListener("click", () => {
    const action = retryAction;
    clearMessage();
    if (action) {
      action();
    }
  });

  // ---- The listing --------------------------------------------------------------------

  function iconFor(folder) {
    const icon = document.createElement("img");
    icon.className = "entry-icon";
    icon.src = folder ? "/page/folder.svg" : "/page/file.svg";
    icon.alt = "";
    icon.width = 32;
    icon.height = 32;
    return icon;
  }

  function entryRow(entry, highlighted) {
    const item = document.createElement("li");
    item.className = entry.folder ? "entry folder" : "entry file";
    if (highlighted.has(entry.name)) {
      item.classList.add("fresh");
    }

    const link = document.createElement("a");
    link.className = "entry-link";
    const path = childOf(currentPath, entry.name);
    if (entry.folder) {
      link.href = hashFor(path);
    } else {
      link.href = apiURL("/api/download", path);
      link.setAttribute("download", "");
    }

    const name = document.createElement("span");
    name.className = "entry-name";
    name.textContent = entry.name;

    const size = document.createElement("span");
    size.className = "entry-size";
    size.textContent = entry.folder ? "" : formatSize(Number(entry.size) || 0);

    const date = document.createElement("time");
    date.className = "entry-date";
    const modified = Number(entry.modified);
    if (Number.isFinite(modified)) {
      date.dateTime = new Date(modified).toISOString();
      date.textContent = formatDate(modified);
    }

    link.append(iconFor(entry.folder), name, size, date);
    link.title = entry.name;
    item.append(link);
    return item;
  }

  function showFolder(path, entries, highlighted) {
    currentPath = path;
    const names = splitPath(path);
    const title = names.length === 0 ? ROOT_TITLE : names[names.length - 1];
    elements.folderName.textContent = title;
    document.title = names.length === 0 ? "Vorn" : `${title} – Vorn`;
    elements.back.hidden = names.length === 0;

    const crumbs = [];
    names.forEach((name, index) => {
      const crumb = document.createElement(index === names.length - 1 ? "span" : "a");
      crumb.className = "crumb";
      crumb.textContent = name;
      if (index === names.length - 1) {
        crumb.setAttribute("aria-current", "page");
      } else {
        crumb.href = hashFor(joinPath(names.slice(0, index + 1)));
      }
      crumbs.push(crumb);
    });
    const root = document.createElement(names.length === 0 ? "span" : "a");
    root.className = "crumb";
    root.textContent = ROOT_TITLE;
    if (names.length === 0) {
      root.setAttribute("aria-current", "page");
    } else {
      root.href = hashFor("");
    }
    elements.crumbs.replaceChildren(root, ...crumbs);
    elements.crumbs.hidden = names.length === 0; // the heading already says "Documents"

    elements.entries.replaceChildren(...entries.map((entry) => entryRow(entry, highlighted)));
    elements.empty.hidden = entries.length > 0;
  }

  // Lists `path`. When the folder is gone, steps up to the nearest folder that still
  // exists, says so, and puts that folder into the address without a new history entry.
  async function loadFolder(path, { highlighted = new Set(), keepMessage = false } = {}) {
    const generation = ++listGeneration;
    document.body.classList.add("loading");
    elements.entries.setAttribute("aria-busy", "true");
    try {
      let wanted = path;
      for (;;) {
        try {
          const listing = await requestJSON(apiURL("/api/list", wanted));
          if (generation !== listGeneration) {
            return;
          }
          const resolved = typeof listing.path === "string" ? listing.path : wanted;
          const entries = Array.isArray(listing.entries) ? listing.entries : [];
          if (!keepMessage) {
            clearMessage();
          }
          showFolder(resolved, entries, highlighted);
          if (pathFromHash() !== resolved) {
            history.replaceState(null, "", hashFor(resolved));
          }
          return;
        } catch (error) {
          if (generation !== listGeneration) {
            return;
          }
          if (error.status === 404 && splitPath(wanted).length > 0) {
            if (wanted === path) {
              const gone = `The folder “${splitPath(path).pop()}” is no longer there.`;
              if (keepMessage) {
                addToMessage(gone, { error: true });
              } else {
                showMessage(gone, { error: true });
              }
            }
            keepMessage = true;
            wanted = parentOf(wanted);
            continue;
          }
          showMessage(error.message, { error: true, retry: () => loadFolder(wanted) });
          return;
        }
      }
    } finally {
      if (generation === listGeneration) {
        document.body.classList.remove("loading");
        elements.entries.removeAttribute("aria-busy");
      }
    }
  }

  window.addEventListener("hashchange", () => {
    hideFolderForm();
    loadFolder(pathFromHash());
  });

  elements.back.addEventListener("click", () => {
    window.location.hash = hashFor(parentOf(currentPath));
  });

  // ---- Uploads ------------------------------------------------------------------------

  function uploadBatch(folder, files) {
    return new Promise((resolve) => {
      const form = new FormData();
      for (const file of files) {
        form.append("file", file, file.name);
      }
      const what = files.length === 1 ? `“${files[0].name}”` : `${files.length} files`;
      elements.uploadLabel.textContent = `Uploading ${what}…`;
      elements.uploadProgress.value = 0;
      elements.upload.hidden = false;

      const request = new XMLHttpRequest();
      request.open("POST", apiURL("/api/upload", folder));
      request.upload.onprogress = (event) => {
        if (event.lengthComputable && event.total > 0) {
          const percent = Math.floor((event.loaded / event.total) * 100);
          elements.uploadProgress.value = percent;
          elements.uploadLabel.textContent = `Uploading ${what}… ${percent} %`;
        } else {
          elements.uploadProgress.removeAttribute("value"); // indeterminate
        }
      };
      const finish = (status, bodyText) => {
        elements.upload.hidden = true; // the next batch in the queue shows it again
        let saved = [];
        if (status >= 200 && status < 300) {
          try {
            const body = JSON.parse(bodyText);
            saved = Array.isArray(body.saved) ? body.saved : [];
          } catch {
            saved = [];
          }
          const count = saved.length || files.length;
          showMessage(count === 1 ? `Uploaded “${saved[0] ?? files[0].name}”.` : `Uploaded ${count} files.`);
        } else {
          showMessage(`${what} could not be uploaded: ${errorSentence(status, bodyText)}`, { error: true });
        }
        // The listing shows what arrived, also after a failure (earlier files may stay).
        if (folder === currentPath) {
          loadFolder(folder, { highlighted: new Set(saved), keepMessage: true });
        }
        resolve();
      };
      request.onload = () => finish(request.status, request.responseText);
      request.onerror = () => finish(0, "");
      request.onabort = () => finish(0, "");
      request.send(form);
    });
  }

  function queueUpload(files) {
    const list = Array.from(files);
    if (list.length === 0) {
      return;
    }
    const folder = currentPath;
    // A batch that throws must not stop the ones queued after it.
    uploadQueue = uploadQueue.then(() => uploadBatch(folder, list)).catch(() => {});
  }

  elements.fileInput.addEventListener("change", () => {
    queueUpload(elements.fileInput.files);
    elements.fileInput.value = ""; // choosing the same file again uploads it again
  });

  // Drag and drop on a desktop: anywhere on the page. Folders cannot travel in a form,
  // so they are left out with a word.
  let dragDepth = 0;

  function carriesFiles(event) {
    return event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files");
  }

  document.addEventListener("dragenter", (event) => {
    if (!carriesFiles(event)) {
      return;
    }
    event.preventDefault();
    dragDepth += 1;
    elements.drop.hidden = false;
  });
  document.addEventListener("dragover", (event) => {
    if (carriesFiles(event)) {
      event.preventDefault();
      event.dataTransfer.dropEffect = "copy";
    }
  });
  document.addEventListener("dragleave", (event) => {
    if (!carriesFiles(event)) {
      return;
    }
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) {
      elements.drop.hidden = true;
    }
  });
  document.addEventListener("drop", (event) => {
    if (!carriesFiles(event)) {
      return;
    }
    event.preventDefault();
    dragDepth = 0;
    elements.drop.hidden = true;
    const items = Array.from(event.dataTransfer.items || []);
    const files = [];
    let skippedFolders = 0;
    Array.from(event.dataTransfer.files).forEach((file, index) => {
      const entry = items[index] && items[index].webkitGetAsEntry ? items[index].webkitGetAsEntry() : null;
      if (entry && entry.isDirectory) {
        skippedFolders += 1;
      } else {
        files.push(file);
      }
    });
    if (skippedFolders > 0) {
      showMessage("Folders cannot be uploaded; drop the files inside them instead.", { error: true });
    }
    queueUpload(files);
  });

  // ---- New folder ---------------------------------------------------------------------

  function hideFolderForm() {
    elements.folderForm.hidden = true;
    elements.newFolder.hidden = false;
    elements.folderField.value = "";
  }

  elements.newFolder.addEventListener("click", () => {
    elements.folderForm.hidden = false;
    elements.newFolder.hidden = true;
    elements.folderField.focus();
  });
  elements.folderCancel.addEventListener("click", hideFolderForm);
  elements.folderField.addEventListener("keydown", (event) => {
    if (event.key === "Escape") {
      hideFolderForm();
    }
  });

  elements.folderForm.addEventListener("submit", async (event) => {
    event.preventDefault();
    const name = elements.folderField.value.trim();
    if (name === "") {
      elements.folderField.focus();
      return;
    }
    const folder = currentPath;
    const submit = elements.folderForm.querySelector("button[type=submit]");
    submit.disabled = true;
    try {
      const answer = await requestJSON(apiURL("/api/folder", folder), {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ name }),
      });
      hideFolderForm();
      const made = typeof answer.name === "string" ? answer.name : name;
      showMessage(`Created the folder “${made}”.`);
      if (folder === currentPath) {
        await loadFolder(folder, { highlighted: new Set([made]), keepMessage: true });
      }
    } catch (error) {
      showMessage(`The folder could not be created: ${error.message}`, { error: true });
    } finally {
      submit.disabled = false;
    }
  });

  // ---- Start --------------------------------------------------------------------------

  loadFolder(pathFromHash());
})();
