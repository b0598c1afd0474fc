// Files of the tests: the recorded data under tests/data/ and private
// working directories. Header-only, so that BREVANE_SOURCE_DIR comes from
// the test that includes it.
#ifndef BREVANE_TESTS_SUPPORT_TEST_FILES_H
#define BREVANE_TESTS_SUPPORT_TEST_FILES_H

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

// The non-empty lines of tests/data/<name>, in order.
inline std::vector<std::string> read_data_lines(const std::string& name)
{
    std::ifstream in(std::string(BREVANE_SOURCE_DIR "/tests/data/") + name);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l))
        if (!l.empty()) lines.push_back(l);
    return lines;
}

// A recorded message in another play mode: its "(pm BeforeKickOff)"
// replaced by "(pm PM)".
inline std::string with_play_mode(std::string msg, const std::string& pm)
{
    const std::string from = "(pm BeforeKickOff)";
    const size_t at = msg.find(from);
    if (at != std::string::npos) msg.replace(at, from.size(), "(pm " + pm + ")");
    return msg;
}

// The whole text of a file ("" when it cannot be read).
inline std::string read_text_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text;
    std::getline(in, text, '\0');
    return text;
}

// Writes dir/walk_inputs/ with the reference walk parameter files: of each
// shipped file only the lines of its robot type's four body dimensions, none
// of the walk and kick tuning. The code under test then runs with its
// built-in walk and kick values on each robot type's own body, whatever the
// shipped files are tuned to (the tests of the shipped data read those).
inline void write_reference_walk_inputs(const std::filesystem::path& dir)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir / "walk_inputs");
    const char* const body_keys[] = {"ThighRelHip2_Z", "Hip1RelTorso_X", "AnkleRelShank_Z",
                                     "ElbowRelUpperArm_Y"};
    for (int type = 0; type < 4; type++) {
        const std::string name = "walk_inputs/NAO-DE2014-" + std::to_string(type) + ".txt";
        std::ifstream in(fs::path(BREVANE_SOURCE_DIR) / name);
        std::ofstream out(dir / name);
        std::string line;
        while (std::getline(in, line))
            for (const char* key : body_keys)
                if (line.compare(0, std::string(key).size(), key) == 0) out << line << "\n";
    }
}

// A private working directory for code that writes files relative to the
// working directory (the agent rewrites "dataWalk/stand3.dat" at start-up):
// it sees the source tree's body and strategy directories through links,
// has the reference walk parameter files (or, with shipped_walk_inputs, the
// source tree's own through a link) and its own "dataWalk". Removed with
// everything in it.
class ScratchWorkDir {
public:
    explicit ScratchWorkDir(bool shipped_walk_inputs = false)
    {
        namespace fs = std::filesystem;
        std::string templ = (fs::temp_directory_path() / "brevane-work-XXXXXX").string();
        if (mkdtemp(&templ[0]) == nullptr) return;
        m_dir = templ;
        for (const char* d : {"rsg_inputs", "strategies"})
            fs::create_directory_symlink(fs::path(BREVANE_SOURCE_DIR) / d, m_dir / d);
        if (shipped_walk_inputs)
            fs::create_directory_symlink(fs::path(BREVANE_SOURCE_DIR) / "walk_inputs", m_dir / "walk_inputs");
        else
            write_reference_walk_inputs(m_dir);
        fs::create_directory(m_dir / "dataWalk");
    }
    ~ScratchWorkDir()
    {
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    ScratchWorkDir(const ScratchWorkDir&) = delete;
    ScratchWorkDir& operator=(const ScratchWorkDir&) = delete;

    bool ok() const { return !m_dir.empty(); }
    const std::filesystem::path& path() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

// A working directory with copies of the shipped data folders, so that one
// file can be replaced or damaged, and an empty dataWalk/; with data
// false, only dataWalk/, as where the agent is started away from its
// data. Removed with everything in it.
class CopiedWorkDir {
public:
    explicit CopiedWorkDir(bool data = true)
    {
        namespace fs = std::filesystem;
        std::string templ = (fs::temp_directory_path() / "brevane-data-XXXXXX").string();
        if (mkdtemp(&templ[0]) == nullptr) return;
        m_dir = templ;
        if (data)
            for (const char* d : {"rsg_inputs", "strategies", "walk_inputs"})
                fs::copy(fs::path(BREVANE_SOURCE_DIR) / d, m_dir / d, fs::copy_options::recursive);
        fs::create_directory(m_dir / "dataWalk");
    }
    ~CopiedWorkDir()
    {
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    CopiedWorkDir(const CopiedWorkDir&) = delete;
    CopiedWorkDir& operator=(const CopiedWorkDir&) = delete;
    const std::filesystem::path& path() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

// What stands in a data file's place in the tests of its reader: nothing,
// a folder, or a named pipe with no process at its other end.
enum class StandIn { missing, folder, fifo };

inline const char* stand_in_name(StandIn k)
{
    return k == StandIn::missing ? "missing" : k == StandIn::folder ? "folder" : "fifo";
}

// Removes whatever is at path and puts the stand-in there; false when it
// cannot.
inline bool put_stand_in(const std::filesystem::path& path, StandIn k)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (k == StandIn::folder) return std::filesystem::create_directory(path, ec);
    if (k == StandIn::fifo) return mkfifo(path.c_str(), 0644) == 0;
    return !std::filesystem::exists(path, ec);
}

// Ends the test's process by SIGALRM when the scope lasts `seconds`: a
// reader that waits in open() for a pipe's writer would otherwise hang the
// test for good. Reading a file takes milliseconds; the bound is far above.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 20) { alarm(seconds); }
    ~HangGuard() { alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

// Makes `dir` the working directory for its lifetime.
class InWorkDir {
public:
    explicit InWorkDir(const std::filesystem::path& dir) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~InWorkDir()
    {
        std::error_code ec;
        std::filesystem::current_path(m_old, ec);
    }
    InWorkDir(const InWorkDir&) = delete;
    InWorkDir& operator=(const InWorkDir&) = delete;

private:
    std::filesystem::path m_old;
};

#endif
