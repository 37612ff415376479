// SPDX-License-Identifier: MIT
// A fresh directory under /tmp for one test, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace engine::test {

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/hr_storage_XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    _path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return _path; }
  std::string file(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

// A small tmpfs of its own, so that a test can fill it or make it read-only. Mounting needs
// root (CI runs as root); `reason()` says why there is none.
class SmallDisk {
 public:
  explicit SmallDisk(size_t bytes) {
    if (geteuid() != 0) {
      _reason = "mounting a tmpfs needs root";
      return;
    }
    _options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", _dir.path().c_str(), "tmpfs", 0, _options.c_str()) != 0) {
      _reason = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    _mounted = true;
  }
  ~SmallDisk() {
    if (_mounted) ::umount2(_dir.path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return _mounted; }
  const std::string& reason() const { return _reason; }
  std::string file(const std::string& name) const { return _dir.file(name); }

  // Writes a filler file until the disk refuses more; true when it did refuse.
  bool fill() {
    FILE* f = std::fopen(file("filler").c_str(), "wb");
    if (!f) return errno == ENOSPC;
    std::string block(4096, 'x');
    bool full = false;
    for (int i = 0; i < 1 << 20 && !full; ++i) {
      full = std::fwrite(block.data(), 1, block.size(), f) != block.size() || std::fflush(f) != 0;
    }
    std::fclose(f);
    return full;
  }
  void freeSpace() { std::remove(file("filler").c_str()); }
  bool remount(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", _dir.path().c_str(), "tmpfs", flags, _options.c_str()) == 0;
  }

 private:
  TempDir _dir;
  std::string _options;
  std::string _reason;
  bool _mounted = false;
};

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace engine::test
