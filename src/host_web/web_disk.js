// SPDX-License-Identifier: GPL-2.0-or-later
// The page's disk: the few system calls the machine's disk unit makes
// (services/disk.cpp: open, fstat, stat, the lock query, reading, listing a
// directory, closing), over files held in memory. It starts with the page
// files built into the page (zirkPageFiles, from web_page_files.js) in the
// root directory, which is the working directory. The page's script reaches
// it as Module.FS, with the calls of Emscripten's own file system that
// matter here: writeFile, readFile, unlink, mkdir, rmdir, readdir.
mergeInto(LibraryManager.library, {
  $zirkDisk__postset: 'zirkDisk.start();',
  $zirkDisk: {
    entries: {},  // absolute path: a Uint8Array, or true for a directory
    open: {},     // descriptor: {path, position}
    next: 3,
    start: function() {
      this.entries['/'] = true;
      for (var name in zirkPageFiles) {
        var hex = zirkPageFiles[name], bytes = new Uint8Array(hex.length / 2);
        for (var i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
        this.entries['/' + name] = bytes;
      }
      Module['FS'] = this;
    },
    // The absolute path, without '.', '..' or doubled slashes.
    resolve: function(path) {
      var parts = [];
      path.split('/').forEach(function(part) {
        if (part == '..') parts.pop();
        else if (part && part != '.') parts.push(part);
      });
      return '/' + parts.join('/');
    },
    parent: function(path) { return path.substr(0, path.lastIndexOf('/')) || '/'; },
    // The entry at a path, or a negative error number as a system call
    // returns it.
    lookup: function(path) {
      path = this.resolve(path);
      if (path in this.entries) return path;
      for (var up = this.parent(path); up != '/'; up = this.parent(up)) {
        if (up in this.entries) return this.entries[up] === true ? -{{{ cDefine('ENOENT') }}} : -{{{ cDefine('ENOTDIR') }}};
      }
      return -{{{ cDefine('ENOENT') }}};
    },
    error: function(code, path) {
      var error = new Error('FS error ' + code + ': ' + path);
      error.errno = code;
      return error;
    },
    found: function(path) {
      var at = this.lookup(path);
      if (typeof at == 'number') throw this.error(-at, path);
      return at;
    },
    // Emscripten's FS calls, for the page's script and the tests.
    writeFile: function(path, data) {
      var at = this.resolve(path);
      if (this.entries[this.found(this.parent(at))] !== true) throw this.error({{{ cDefine('ENOTDIR') }}}, path);
      if (this.entries[at] === true) throw this.error({{{ cDefine('EISDIR') }}}, path);
      this.entries[at] = typeof data == 'string' ? new TextEncoder().encode(data) : new Uint8Array(data);
    },
    readFile: function(path, options) {
      var data = this.entries[this.found(path)];
      if (data === true) throw this.error({{{ cDefine('EISDIR') }}}, path);
      return options && options.encoding == 'utf8' ? new TextDecoder().decode(data) : data.slice();
    },
    unlink: function(path) {
      var at = this.found(path);
      if (this.entries[at] === true) throw this.error({{{ cDefine('EISDIR') }}}, path);
      delete this.entries[at];
    },
    mkdir: function(path) {
      var at = this.resolve(path);
      if (at in this.entries) throw this.error({{{ cDefine('EEXIST') }}}, path);
      if (this.entries[this.found(this.parent(at))] !== true) throw this.error({{{ cDefine('ENOTDIR') }}}, path);
      this.entries[at] = true;
    },
    rmdir: function(path) {
      var at = this.found(path);
      if (this.readdir(at).length > 2) throw this.error({{{ cDefine('ENOTEMPTY') }}}, path);
      delete this.entries[at];
    },
    readdir: function(path) {
      var at = this.found(path);
      if (this.entries[at] !== true) throw this.error({{{ cDefine('ENOTDIR') }}}, path);
      var prefix = at == '/' ? '/' : at + '/', names = ['.', '..'];
      for (var entry in this.entries) {
        if (entry != at && entry.startsWith(prefix) && entry.indexOf('/', prefix.length) < 0) {
          names.push(entry.substr(prefix.length));
        }
      }
      return names;
    },
    stat: function(path, buffer) {
      var at = this.lookup(path);
      if (typeof at == 'number') return at;
      var data = this.entries[at];
      for (var i = 0; i < {{{ C_STRUCTS.stat.__size__ }}}; ++i) HEAP8[buffer + i] = 0;
      {{{ makeSetValue('buffer', C_STRUCTS.stat.st_mode, 'data === true ? 0x416d : 0x8124', 'i32') }}};
      {{{ makeSetValue('buffer', C_STRUCTS.stat.st_nlink, '1', 'i32') }}};
      {{{ makeSetValue('buffer', C_STRUCTS.stat.st_size, 'data === true ? 4096 : data.length', 'i64') }}};
      {{{ makeSetValue('buffer', C_STRUCTS.stat.st_blksize, '4096', 'i32') }}};
      return 0;
    },
  },

  __syscall_open__deps: ['$zirkDisk'],
  __syscall_open: function(path, flags, varargs) {
    var at = zirkDisk.lookup(UTF8ToString(path));
    if (typeof at == 'number') return at;
    var descriptor = zirkDisk.next++;
    zirkDisk.open[descriptor] = {path: at, position: 0};
    return descriptor;
  },
  fd_close__deps: ['$zirkDisk'],
  fd_close: function(descriptor) {
    if (!(descriptor in zirkDisk.open)) return {{{ cDefine('EBADF') }}};
    delete zirkDisk.open[descriptor];
    return 0;
  },
  fd_read__deps: ['$zirkDisk'],
  fd_read: function(descriptor, iov, count, got) {
    var file = zirkDisk.open[descriptor];
    if (!file) return {{{ cDefine('EBADF') }}};
    var data = zirkDisk.entries[file.path];
    if (data === true) return {{{ cDefine('EISDIR') }}};
    if (data === undefined) data = new Uint8Array(0);  // unlinked while open: read as at its end
    var total = 0;
    for (var i = 0; i < count; ++i) {
      var at = {{{ makeGetValue('iov', 'i * 8', 'i32') }}}, length = {{{ makeGetValue('iov', 'i * 8 + 4', 'i32') }}};
      var part = data.subarray(file.position, file.position + length);
      HEAPU8.set(part, at);
      file.position += part.length;
      total += part.length;
      if (part.length < length) break;
    }
    {{{ makeSetValue('got', 0, 'total', 'i32') }}};
    return 0;
  },
  __syscall_fstat64__deps: ['$zirkDisk'],
  __syscall_fstat64: function(descriptor, buffer) {
    var file = zirkDisk.open[descriptor];
    return file ? zirkDisk.stat(file.path, buffer) : -{{{ cDefine('EBADF') }}};
  },
  __syscall_stat64__deps: ['$zirkDisk'],
  __syscall_stat64: function(path, buffer) { return zirkDisk.stat(UTF8ToString(path), buffer); },
  __syscall_lstat64__deps: ['$zirkDisk'],
  __syscall_lstat64: function(path, buffer) { return zirkDisk.stat(UTF8ToString(path), buffer); },
  __syscall_fstatat64__deps: ['$zirkDisk'],
  __syscall_fstatat64: function(directory, path, buffer, flags) {
    return zirkDisk.stat(UTF8ToString(path), buffer);
  },
  // Nothing else opens the files: never a lock.
  __syscall_fcntl64: function(descriptor, command, varargs) {
    if (command == {{{ cDefine('F_GETLK') }}}) {
      var query = {{{ makeGetValue('varargs', 0, 'i32') }}};
      {{{ makeSetValue('query', C_STRUCTS.flock.l_type, cDefine('F_UNLCK'), 'i16') }}};
    }
    return 0;
  },
  __syscall_getdents64__deps: ['$zirkDisk'],
  __syscall_getdents64: function(descriptor, entries, size) {
    var file = zirkDisk.open[descriptor];
    if (!file) return -{{{ cDefine('EBADF') }}};
    if (zirkDisk.entries[file.path] !== true) return -{{{ cDefine('ENOTDIR') }}};
    if (!file.names) file.names = zirkDisk.readdir(file.path);
    var written = 0, recordSize = {{{ C_STRUCTS.dirent.__size__ }}};
    while (file.position < file.names.length && written + recordSize <= size) {
      var name = file.names[file.position], record = entries + written;
      var child = zirkDisk.entries[zirkDisk.resolve(file.path + '/' + name)];
      {{{ makeSetValue('record', C_STRUCTS.dirent.d_ino, 'file.position + 1', 'i64') }}};
      {{{ makeSetValue('record', C_STRUCTS.dirent.d_off, '(file.position + 1) * recordSize', 'i64') }}};
      {{{ makeSetValue('record', C_STRUCTS.dirent.d_reclen, 'recordSize', 'i16') }}};
      {{{ makeSetValue('record', C_STRUCTS.dirent.d_type, 'child === true ? 4 : 8', 'i8') }}};
      stringToUTF8(name, record + {{{ C_STRUCTS.dirent.d_name }}}, 256);
      written += recordSize;
      file.position++;
    }
    return written;
  },
});
