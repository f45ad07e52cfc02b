/*
 * Runs the built quelvo program as a CGI child process and provides the helpers the CGI tests
 * share. RunCgi gives the child an environment holding only the given variables. It feeds the
 * input over one pipe while draining standard output over another with poll, so neither side
 * blocks on a full pipe, and then reaps the child for its exit code. HeaderBlock rebuilds the
 * exact header text the program writes, and TempDir gives each test a private directory that is
 * removed on destruction.
 */
#include "cgi_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace quelvo::testing {

CgiResult RunCgi(const std::map<std::string, std::string>& environment, const std::string& input) {
  std::string program = std::string(QUELVO_BINARY_DIR) + "/quelvo";
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  // envp points into the buffers of entries, so entries must outlive execve and must not grow
  // after this loop.
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int to_child[2], from_child[2];
  // O_CLOEXEC keeps the pipe ends out of the exec'd program, while the dup2 copies onto 0 and 1
  // lack the flag. Only stdin and stdout therefore reach the child.
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  signal(SIGPIPE, SIG_IGN);  // the program may stop reading early
  pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    char* argv[] = {program.data(), nullptr};
    execve(program.c_str(), argv, envp.data());
    // Exit code 127 reports a failed exec as an ordinary exit status.
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);

  CgiResult result;
  std::size_t written = 0;
  int in_fd = to_child[1];
  // An empty input closes stdin at once, so the program sees end of file instead of waiting for
  // data.
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  for (;;) {
    pollfd fds[2] = {{from_child[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    poll(fds, in_fd >= 0 ? 2 : 1, -1);
    if (in_fd >= 0 && fds[1].revents) {
      ssize_t n = write(in_fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A failed write ends the writing side too; because SIGPIPE is ignored, it returns an error
      // instead of killing the test. The loop then keeps reading the rest of the output.
      if (n <= 0 || written == input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
    if (fds[0].revents) {
      char block[65536];
      ssize_t n = read(from_child[0], block, sizeof block);
      // A read of 0 means the child closed stdout, and that alone ends the loop.
      if (n <= 0) break;
      result.output.append(block, static_cast<std::size_t>(n));
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(from_child[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // exit_code stays -1 when the child was ended by a signal.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

std::string HeaderBlock(const std::string& status, std::size_t length) {
  std::string block = "Status: " + status +
                      "\r\nContent-Type: text/html\r\n"
                      "Content-Security-Policy: sandbox\r\nX-Content-Type-Options: nosniff\r\n";
  // With length 0 the block goes straight from the nosniff line to "Content:\r\n\r\n", with no
  // Content-Length line.
  if (length > 0) block += "Content-Length: " + std::to_string(length) + "\r\n";
  return block + "Content:\r\n\r\n";
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quelvo-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream file(path_ + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ + name, std::ios::binary) << bytes;
}

}  // namespace quelvo::testing
