/*
 * Spawns ffmpeg and ffprobe and turns what they print into values a test can compare. Every
 * command goes through run, which hands back the exit code and the standard output; the inspecting
 * methods then cut that output into lines and read each line by itself. MediaTest skips its tests
 * when the tools are missing, and FileSizeLimit changes a limit and a signal handler of the whole
 * process while it lives.
 */
#include "tests/core/player/TestMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <csignal>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorn::test {
namespace {

struct Run {
    // Stays -1 when the program could not be started or was ended by a signal, so that only 0
    // means success.
    int status = -1;
    std::string output;
};

/// Runs a program found on PATH with `arguments`; its standard output is collected and
/// its standard error dropped.
Run run(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // With an empty standard input a tool cannot stop to wait for an answer from the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        // The call wants pointers to non-const characters but does not write through them. They
        // point into `arguments`, which outlives the spawn.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // Gives back an error number instead of setting errno, and leaves no child to wait for when it
    // fails.
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    Run result;
    char buffer[4096];
    ssize_t count = 0;
    // Reading ends when no write end is open any more, which is why the parent closes its own
    // first. The output is drained before waiting for the child, because a child that fills the
    // pipe would block and never exit.
    while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        return {};
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty()) {
            result.push_back(line);
        }
    }
    return result;
}

} // namespace

// A program that is not on PATH gives status -1 from run, so a missing tool and a failing one both
// read as unavailable.
bool TestMedia::toolsAvailable() {
    return run({"ffmpeg", "-version"}).status == 0 && run({"ffprobe", "-version"}).status == 0;
}

std::filesystem::path TestMedia::make(const std::string& name, const std::vector<std::string>& arguments) const {
    // An existing file of that name is overwritten without asking, and only errors are logged.
    std::vector<std::string> command{"ffmpeg", "-nostdin", "-v", "error", "-y"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto file = path(name);
    // The output comes last because ffmpeg applies output options to the file that follows them.
    command.push_back(file.string());
    // An expectation, since a fatal assertion cannot be used in a method that returns a value. The
    // path comes back even after a failure, and the test goes on.
    EXPECT_EQ(run(command).status, 0) << "ffmpeg could not make " << name;
    return file;
}

std::filesystem::path TestMedia::firstHalfOf(const std::filesystem::path& file, const std::string& name) const {
    const std::string bytes = readFile(file);
    // Rounds down, so 1001 bytes leave 500.
    writeFile(path(name), bytes.substr(0, bytes.size() / 2));
    return path(name);
}

std::vector<std::string> TestMedia::joined(const std::vector<std::vector<std::string>>& groups) {
    std::vector<std::string> all;
    for (const auto& group : groups) {
        all.insert(all.end(), group.begin(), group.end());
    }
    return all;
}

std::vector<std::string> TestMedia::tone(double seconds) {
    return {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds)};
}

std::vector<std::string> TestMedia::picture(double seconds) {
    return {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=" + std::to_string(seconds)};
}

std::map<std::string, std::string> TestMedia::probe(const std::filesystem::path& file) {
    // The exit status is not looked at: a file without an audio stream, or one ffprobe cannot
    // read, shows up as missing entries.
    const auto result = run({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                             "stream=codec_name,sample_rate,channels,sample_fmt,duration,start_time:format=duration,"
                             "format_name:format_tags=major_brand",
                             "-of", "flat", file.string()});
    std::map<std::string, std::string> entries;
    for (const auto& line : lines(result.output)) {
        // flat output: streams.stream.0.codec_name="aac", format.tags.major_brand="M4A "
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        // Strings come quoted and numbers may not, so quotes are removed only as a pair: "aac"
        // with its quotes becomes plain aac. The length check keeps a single quote character from
        // counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // Searching backwards from position 0 tests for a prefix only. streams.stream.0.codec_name
        // becomes stream.codec_name, while container keys already start with "format." and stay as
        // they are.
        if (key.rfind("streams.stream.0.", 0) == 0) {
            key = "stream." + key.substr(std::string("streams.stream.0.").size());
        }
        entries[key] = value;
    }
    return entries;
}

std::map<std::string, int> TestMedia::streamKinds(const std::filesystem::path& file) {
    const auto result =
        run({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file.string()});
    std::map<std::string, int> kinds;
    for (const auto& line : lines(result.output)) {
        // A kind seen for the first time starts at 0, so a file with one video and two audio
        // streams gives audio 2 and video 1. Kinds that do not occur have no entry.
        ++kinds[line];
    }
    return kinds;
}

// The digests are of the encoded packets, so two files with equal lists carry the same audio data
// without anything having been decoded.
std::vector<std::string> TestMedia::audioPacketDigests(const std::filesystem::path& file) {
    const auto result = run({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_data_hash", "MD5",
                             "-show_entries", "packet=data_hash", "-of", "csv=p=0", file.string()});
    // Packets with side data print extra fields; the digest is the one marked "MD5:".
    std::vector<std::string> digests;
    for (const auto& line : lines(result.output)) {
        if (const auto at = line.find("MD5:"); at != std::string::npos) {
            // Skips the four characters of the marker and takes the 32 hex digits of an MD5
            // digest, leaving out any fields after it.
            digests.push_back(line.substr(at + 4, 32));
        }
    }
    return digests;
}

std::vector<std::string> TestMedia::namesBeside(const std::filesystem::path& file) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        names.push_back(entry.path().filename().string());
    }
    // Directories are listed in no particular order; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

void MediaTest::SetUp() {
    // The skip returns from here, so the output folder is not created and the test body does not
    // run.
    if (!TestMedia::toolsAvailable()) {
        GTEST_SKIP() << "ffmpeg and ffprobe are needed to make and inspect test media";
    }
    std::filesystem::create_directories(output);
}

// Both settings belong to the whole process and pass on to programs it starts, so an ffmpeg run
// meanwhile is capped as well. Several of these must end in the reverse order of their creation to
// restore the right values.
FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_previous = limit.rlim_cur;
    // Only the soft limit is lowered. The hard one stays, since an ordinary process could not
    // raise it again afterwards.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    // By default this signal ends the process. Ignored, it lets the write return an error that the
    // code under test can handle.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_previous;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}

} // namespace vorn::test
