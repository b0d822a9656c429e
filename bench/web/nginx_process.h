#pragma once
// nginx serving one folder on 127.0.0.1 and a free port, for as long as the object lives.

#include <filesystem>
#include <string>

class NginxProcess {
public:
  NginxProcess();
  ~NginxProcess();
  NginxProcess(const NginxProcess&) = delete;
  NginxProcess& operator=(const NginxProcess&) = delete;

  // Where the served files go.
  std::filesystem::path Root() const { return folder_ / "www"; }
  std::string Url(const std::string& path) const;

private:
  std::filesystem::path folder_;
  int port_ = 0;
  int process_ = -1;
};
