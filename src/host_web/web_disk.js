// SPDX-License-Identifier: GPL-2.0-or-later
// The page's disk: files held in memory, under absolute paths, with the
// root as the working directory. It starts with the page files built into
// the page (zirkPageFiles, from web_page_files.js) in the root. The program
// reaches it through the file services of web_files.cpp (the zirk_web_file_*
// calls below); the page's script and the tests reach it as Module.FS, a
// subset of Emscripten's file system calls that behave as those do (listed
// in docs/architecture.md).
mergeInto(LibraryManager.library, {
  $zirkDisk__postset: 'zirkDisk.start();',
  $zirkDisk: {
    entries: {},  // absolute path: a Uint8Array, or true for a directory
    changed: {},  // absolute path: the Date it was made or last written
    open: {},     // handle: {data, position}
    next: 3,
    start: function() {
      this.entries['/'] = true;
      this.changed['/'] = new Date();
      for (var name in zirkPageFiles) {
        var text = zirkPageFiles[name], bytes = new Uint8Array(text.length);
        for (var i = 0; i < bytes.length; ++i) bytes[i] = text.charCodeAt(i);
        this.entries['/' + name] = bytes;
        this.changed['/' + name] = this.changed['/'];
      }
      var disk = this, calls = {};
      ['cwd', 'stat', 'lstat', 'isDir', 'isFile', 'readFile', 'writeFile', 'unlink', 'mkdir', 'rmdir',
       'readdir'].forEach(function(name) { calls[name] = disk[name].bind(disk); });
      Module['FS'] = calls;
    },
    // The absolute path, without '.', '..' or doubled slashes; a path that
    // is no text, or is empty, is refused as Emscripten's calls refuse it.
    resolve: function(path) {
      if (typeof path != 'string') throw new TypeError('the path must be a string, not ' + typeof path);
      if (path == '') throw this.error({{{ cDefine('ENOENT') }}}, path);
      var parts = [];
      path.split('/').forEach(function(part) {
        if (part == '..') parts.pop();
        else if (part && part != '.') parts.push(part);
      });
      return '/' + parts.join('/');
    },
    parent: function(path) { return path.substr(0, path.lastIndexOf('/')) || '/'; },
    // The entry's absolute path, or the error number of its absence (a
    // path through something that is no directory is ENOTDIR).
    lookup: function(path) {
      if (path === '') return -{{{ cDefine('ENOENT') }}};
      path = this.resolve(path);
      if (path in this.entries) return path;
      for (var up = this.parent(path); up != '/'; up = this.parent(up)) {
        if (up in this.entries) return this.entries[up] === true ? -{{{ cDefine('ENOENT') }}} : -{{{ cDefine('ENOTDIR') }}};
      }
      return -{{{ cDefine('ENOENT') }}};
    },
    error: function(code, path) {
      var error = new Error('FS error ' + code + ': ' + path);
      error.name = 'ErrnoError';
      error.errno = code;
      return error;
    },
    found: function(path) {
      var at = this.lookup(path);
      if (typeof at == 'number') throw this.error(-at, path);
      return at;
    },
    // The names in a directory, '.' and '..' first.
    names: function(at) {
      var prefix = at == '/' ? '/' : at + '/', names = ['.', '..'];
      for (var entry in this.entries) {
        if (entry != at && entry.startsWith(prefix) && entry.indexOf('/', prefix.length) < 0) {
          names.push(entry.substr(prefix.length));
        }
      }
      return names;
    },

    // Emscripten's calls, for the page's script and the tests.
    cwd: function() { return '/'; },
    stat: function(path) {
      var at = this.found(path), data = this.entries[at], directory = data === true;
      var size = directory ? 4096 : data.length, changed = this.changed[at];
      return {
        dev: 1, ino: 0, mode: directory ? 0x41ff : 0x81b6,  // drwxrwxrwx, -rw-rw-rw-
        nlink: 1, uid: 0, gid: 0, rdev: 0, size: size, blksize: 4096, blocks: Math.ceil(size / 4096),
        atime: changed, mtime: changed, ctime: changed,
      };
    },
    lstat: function(path) { return this.stat(path); },
    isDir: function(mode) { return (mode & 0xf000) == 0x4000; },
    isFile: function(mode) { return (mode & 0xf000) == 0x8000; },
    readFile: function(path, options) {
      var encoding = (options && options.encoding) || 'binary';
      if (encoding != 'utf8' && encoding != 'binary') throw new Error('Invalid encoding type "' + encoding + '"');
      var data = this.entries[this.found(path)];
      if (data === true) throw this.error({{{ cDefine('EISDIR') }}}, path);
      return encoding == 'utf8' ? new TextDecoder().decode(data) : data.slice();
    },
    writeFile: function(path, data) {
      var at = this.resolve(path), bytes;
      if (typeof data == 'string') bytes = new TextEncoder().encode(data);
      else if (ArrayBuffer.isView(data)) bytes = new Uint8Array(data.buffer, data.byteOffset, data.byteLength).slice();
      else throw new Error('Unsupported data type');
      if (this.entries[this.found(this.parent(at))] !== true) throw this.error({{{ cDefine('ENOTDIR') }}}, path);
      if (this.entries[at] === true) throw this.error({{{ cDefine('EISDIR') }}}, path);
      this.entries[at] = bytes;
      this.changed[at] = new Date();
    },
    unlink: function(path) {
      var at = this.found(path);
      if (this.entries[at] === true) throw this.error({{{ cDefine('EISDIR') }}}, path);
      delete this.entries[at];
      delete this.changed[at];
    },
    mkdir: function(path) {
      var at = this.resolve(path);
      if (at in this.entries) throw this.error({{{ cDefine('EEXIST') }}}, path);
      if (this.entries[this.found(this.parent(at))] !== true) throw this.error({{{ cDefine('ENOTDIR') }}}, path);
      this.entries[at] = true;
      this.changed[at] = new Date();
    },
    rmdir: function(path) {
      var at = this.found(path);
      if (this.entries[at] !== true) throw this.error({{{ cDefine('ENOTDIR') }}}, path);
      if (at == '/') throw this.error({{{ cDefine('EBUSY') }}}, path);
      if (this.names(at).length > 2) throw this.error({{{ cDefine('ENOTEMPTY') }}}, path);
      delete this.entries[at];
      delete this.changed[at];
    },
    readdir: function(path) {
      var at = this.found(path);
      if (this.entries[at] !== true) throw this.error({{{ cDefine('ENOTDIR') }}}, path);
      return this.names(at);
    },
  },

  // The file services of web_files.cpp: a negative error number on a
  // failure. An open file keeps its bytes when it is unlinked or written
  // anew, as a file open on a POSIX system does.
  zirk_web_file_open__deps: ['$zirkDisk'],
  zirk_web_file_open: function(path) {
    var at = zirkDisk.lookup(UTF8ToString(path));
    if (typeof at == 'number') return at;
    var handle = zirkDisk.next++;
    zirkDisk.open[handle] = {data: zirkDisk.entries[at], position: 0};
    return handle;
  },
  zirk_web_file_kind__deps: ['$zirkDisk'],
  zirk_web_file_kind: function(handle) {
    var file = zirkDisk.open[handle];
    if (!file) return -{{{ cDefine('EBADF') }}};
    return file.data === true ? 1 : 0;
  },
  zirk_web_file_size__deps: ['$zirkDisk'],
  zirk_web_file_size: function(handle) {
    var file = zirkDisk.open[handle];
    return !file ? 0 : file.data === true ? 4096 : file.data.length;
  },
  zirk_web_file_read__deps: ['$zirkDisk'],
  zirk_web_file_read: function(handle, buffer, capacity) {
    var file = zirkDisk.open[handle];
    if (!file) return -{{{ cDefine('EBADF') }}};
    if (file.data === true) return -{{{ cDefine('EISDIR') }}};
    var part = file.data.subarray(file.position, file.position + capacity);
    HEAPU8.set(part, buffer);
    file.position += part.length;
    return part.length;
  },
  zirk_web_file_close__deps: ['$zirkDisk'],
  zirk_web_file_close: function(handle) { delete zirkDisk.open[handle]; },
  zirk_web_name_lookup__deps: ['$zirkDisk'],
  zirk_web_name_lookup: function(path) {
    var at = zirkDisk.lookup(UTF8ToString(path));
    return typeof at == 'number' ? at : 0;
  },
  zirk_web_directory_names__deps: ['$zirkDisk'],
  zirk_web_directory_names: function(path, buffer, capacity) {
    var at = zirkDisk.lookup(UTF8ToString(path));
    if (typeof at == 'number') return at;
    if (zirkDisk.entries[at] !== true) return -{{{ cDefine('ENOTDIR') }}};
    var bytes = new TextEncoder().encode(zirkDisk.names(at).join('\0') + '\0');
    if (bytes.length <= capacity) HEAPU8.set(bytes, buffer);
    return bytes.length;
  },
});
