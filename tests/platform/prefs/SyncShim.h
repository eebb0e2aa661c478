/*
 * Registers itself as SQLite's default VFS while the object lives, so a store opened meanwhile
 * runs through it unchanged. Each opened file is wrapped in a File that asks the hooks before
 * forwarding to the real file. Contents as of the last good sync are kept by file name, and
 * powerCut() writes them back. Construct the shim before opening the store, and close the store
 * before calling powerCut() or destroying the shim.
 */
#pragma once
// A SQLite VFS that passes everything to the default one and lets a test see
// each sync and write, and play a power cut: every file goes back to what it
// held at its last sync (a file never synced goes away, with the shared-memory
// index, which lives only in memory on a real machine).

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bt::test {

class SyncShim {
 public:
  // Called before each sync and each write is passed on; returning false
  // fails the call (the machine is already off).
  std::function<bool(const std::string& file)> beforeSync = [](const std::string&) { return true; };
  // Also asked before truncates and deletes, so a counter in this hook counts those too. When
  // refused they return their own I/O error codes, not writeError.
  std::function<bool(const std::string& file)> beforeWrite = [](const std::string&) { return true; };
  // What a write refused by beforeWrite returns: an I/O error, or SQLITE_FULL for a full disk.
  int writeError = SQLITE_IOERR_WRITE;

  SyncShim() {
    real_ = sqlite3_vfs_find(nullptr);
    // Starts from a copy so that the VFS methods not replaced below stay those of the default one.
    vfs_ = *real_;
    vfs_.zName = "bt-sync-shim";
    // SQLite allocates this many bytes per open file: the File first, the real VFS's own file
    // object right behind it.
    vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
    // Lets the static functions find this object. The real open and delete are therefore called
    // with real_, which still has its own pAppData.
    vfs_.pAppData = this;
    vfs_.xOpen = &SyncShim::open;
    vfs_.xDelete = &SyncShim::remove;
    // The 1 makes it the default. SQLite keeps the pointer rather than a copy, so vfs_ must not
    // move; hence no copying of the shim.
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SyncShim() { sqlite3_vfs_unregister(&vfs_); }
  SyncShim(const SyncShim&) = delete;
  SyncShim& operator=(const SyncShim&) = delete;

  // After the store is closed: every file as the disk kept it.
  void powerCut() {
    for (const auto& [name, synced] : durable_) {
      std::error_code ec;
      // No value means the file was never synced or has been deleted. An empty string is
      // different: that file existed with no bytes and comes back empty.
      if (!synced) {
        std::filesystem::remove(name, ec);
      } else {
        std::ofstream(name, std::ios::binary | std::ios::trunc) << *synced;
      }
    }
    for (const auto& name : shm_) {
      std::error_code ec;
      std::filesystem::remove(name, ec);
    }
  }

 private:
  // SQLite hands out pointers to base that are cast back to File, so base must stay the first
  // member. The memory is SQLite's and no constructor or destructor runs on it, so the members
  // must stay plain data; name points to SQLite's own string, which stays valid until the file is
  // closed.
  struct File {
    sqlite3_file base;
    SyncShim* shim;
    const char* name;
    sqlite3_io_methods methods;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static std::optional<std::string> contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = static_cast<SyncShim*>(vfs->pAppData);
    auto* f = reinterpret_cast<File*>(file);
    std::memset(f, 0, sizeof(File));
    const int rc = shim->real_->xOpen(shim->real_, name, f->real(), flags, outFlags);
    // A null pMethods tells SQLite not to call xClose on this file.
    if (rc != SQLITE_OK || f->real()->pMethods == nullptr) {
      f->base.pMethods = nullptr;
      return rc;
    }
    f->shim = shim;
    f->name = name;
    // Temporary files can come without a name; they are passed on without asking the hooks or
    // being recorded.
    if (name) {
      const std::string n(name);
      // Only the first open of a name records its contents. Doing so again on a reopen would count
      // bytes written but never synced as being on the disk.
      if (n.size() > 4 && n.compare(n.size() - 4, 4, "-shm") == 0) {
        shim->shm_.insert(shim->shm_.end(), n);
      } else if (!shim->durable_.contains(n)) {
        // What was there before this run counts as on the disk.
        shim->durable_[n] = contents(n);
      }
    }
    // The real methods expect the real file object, so each one SQLite may call is replaced below
    // by one that unwraps the File first. The lambdas capture nothing, as they must convert to C
    // function pointers, and reach the shim through the File.
    f->methods = *f->real()->pMethods;
    f->methods.xClose = [](sqlite3_file* p) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xClose(self->real());
    };
    f->methods.xWrite = [](sqlite3_file* p, const void* data, int n, sqlite3_int64 at) {
      auto* self = reinterpret_cast<File*>(p);
      if (self->name && !self->shim->beforeWrite(self->name)) return self->shim->writeError;
      return self->real()->pMethods->xWrite(self->real(), data, n, at);
    };
    f->methods.xSync = [](sqlite3_file* p, int flags) {
      auto* self = reinterpret_cast<File*>(p);
      if (self->name && !self->shim->beforeSync(self->name)) return SQLITE_IOERR_FSYNC;
      const int r = self->real()->pMethods->xSync(self->real(), flags);
      // The snapshot is taken only after the real sync succeeded. If a file synced at 8 KB then
      // grows to 12 KB, a power cut brings back the 8 KB.
      if (r == SQLITE_OK && self->name && self->shim->durable_.contains(self->name)) {
        self->shim->durable_[self->name] = contents(self->name);
      }
      return r;
    };
    f->methods.xTruncate = [](sqlite3_file* p, sqlite3_int64 size) {
      auto* self = reinterpret_cast<File*>(p);
      if (self->name && !self->shim->beforeWrite(self->name)) return SQLITE_IOERR_TRUNCATE;
      return self->real()->pMethods->xTruncate(self->real(), size);
    };
    // From here on the calls are forwarded without asking a hook.
    f->methods.xRead = [](sqlite3_file* p, void* d, int n, sqlite3_int64 at) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xRead(self->real(), d, n, at);
    };
    f->methods.xFileSize = [](sqlite3_file* p, sqlite3_int64* s) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xFileSize(self->real(), s);
    };
    f->methods.xLock = [](sqlite3_file* p, int l) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xLock(self->real(), l);
    };
    f->methods.xUnlock = [](sqlite3_file* p, int l) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xUnlock(self->real(), l);
    };
    f->methods.xCheckReservedLock = [](sqlite3_file* p, int* r) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xCheckReservedLock(self->real(), r);
    };
    f->methods.xFileControl = [](sqlite3_file* p, int op, void* a) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xFileControl(self->real(), op, a);
    };
    f->methods.xSectorSize = [](sqlite3_file* p) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xSectorSize(self->real());
    };
    f->methods.xDeviceCharacteristics = [](sqlite3_file* p) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xDeviceCharacteristics(self->real());
    };
    f->methods.xShmMap = [](sqlite3_file* p, int pg, int sz, int ext, void volatile** out) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xShmMap(self->real(), pg, sz, ext, out);
    };
    f->methods.xShmLock = [](sqlite3_file* p, int off, int n, int flags) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xShmLock(self->real(), off, n, flags);
    };
    f->methods.xShmBarrier = [](sqlite3_file* p) {
      auto* self = reinterpret_cast<File*>(p);
      self->real()->pMethods->xShmBarrier(self->real());
    };
    f->methods.xShmUnmap = [](sqlite3_file* p, int del) {
      auto* self = reinterpret_cast<File*>(p);
      return self->real()->pMethods->xShmUnmap(self->real(), del);
    };
    // Memory-mapped reads would bypass the counts: the store never asks for them.
    f->methods.xFetch = nullptr;
    f->methods.xUnfetch = nullptr;
    // Version 2 offers the shared-memory methods, which the write-ahead log needs, and leaves out
    // the memory-mapping ones of version 3.
    f->methods.iVersion = 2;
    f->base.pMethods = &f->methods;
    return rc;
  }

  static int remove(sqlite3_vfs* vfs, const char* name, int syncDir) {
    auto* shim = static_cast<SyncShim*>(vfs->pAppData);
    if (name && !shim->beforeWrite(name)) return SQLITE_IOERR_DELETE;
    const int rc = shim->real_->xDelete(shim->real_, name, syncDir);
    // A successful delete counts as being on the disk at once. If the file is created again, it
    // stays without a value until its first sync.
    if (rc == SQLITE_OK && name && shim->durable_.contains(name)) shim->durable_[name] = std::nullopt;
    return rc;
  }

  sqlite3_vfs* real_;
  sqlite3_vfs vfs_{};
  std::map<std::string, std::optional<std::string>> durable_;
  std::vector<std::string> shm_;
};

}  // namespace bt::test
