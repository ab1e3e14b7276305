#pragma once

#include "core/store/InMemoryStore.h"
#include "core/tool/Kelto.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace orrindel::test {

inline std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A private temporary folder removed with everything in it at the end of the test.
struct TemporaryFolder {
    std::filesystem::path path;
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelto-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
};

inline Secret textSecret(std::string project, std::string name, std::string value) {
    return Secret{.project = std::move(project), .name = std::move(name), .value = toBytes(value)};
}

inline Secret fileSecret(std::string project, std::string name, std::string value,
                         std::string filename) {
    Secret secret{.project = std::move(project), .name = std::move(name), .value = toBytes(value)};
    secret.metadata.kind = SecretKind::file;
    secret.metadata.filename = std::move(filename);
    return secret;
}

// An in-memory store whose projects also hold items that no store would save, as a keyring
// does when another program made them: secrets of any name, and items whose values or attributes
// can't be read, which a read of their project leaves out and tells of as the keychain store does.
// Those whose attributes can't be read are found by a search by their name alone.
struct StoreWithForeignItems : InMemoryStore {
    std::vector<Secret> foreign;
    // Project and name of each.
    std::vector<std::pair<std::string, std::string>> unreadValues;
    std::vector<std::pair<std::string, std::string>> unreadAttributes;
    UnreadableNotice unreadableNotice;
    // How many names itemIds was asked for, in all.
    std::size_t namesSearched = 0;

    static std::string idOf(const std::string& project, const std::string& name) {
        return "/unattributed/" + project + "/" + name;
    }

    std::vector<std::vector<std::string>>
    itemIds(const std::vector<std::pair<std::string, std::string>>& projectNames) override {
        namesSearched += projectNames.size();
        std::vector<std::vector<std::string>> ids;
        for (const auto& asked : projectNames) {
            auto& found = ids.emplace_back();
            for (const auto& item : unreadAttributes)
                if (item == asked)
                    found.push_back(idOf(item.first, item.second));
        }
        return ids;
    }

    void setUnreadableNotice(UnreadableNotice notice) override {
        unreadableNotice = std::move(notice);
    }

    std::vector<Secret> secrets(const std::string& project) override {
        auto found = InMemoryStore::secrets(project);
        for (const auto& secret : foreign) {
            if (secret.project == project)
                found.push_back(secret);
        }
        std::vector<UnreadableItem> unread;
        for (const auto& [itsProject, name] : unreadValues)
            if (itsProject == project)
                unread.push_back({"/unread/" + project + "/" + name,
                                  {service(project), name},
                                  UnreadableItem::Reason::valueUnreadable});
        for (const auto& [itsProject, name] : unreadAttributes)
            if (itsProject == project)
                unread.push_back({idOf(project, name),
                                  {service(project), ""},
                                  UnreadableItem::Reason::attributesUnreadable});
        if (!unread.empty() && unreadableNotice)
            unreadableNotice(unread);
        return found;
    }
};

// The tool over an in-memory store holding an empty "shared" and a project "web" with TOKEN and
// the file secret KEY, writing into strings and a private run root.
struct ToolHarness {
    StoreWithForeignItems store;
    TemporaryFolder folder;
    std::string out;
    std::string err;
    Environment environment;

    ToolHarness() {
        store.createProject("web");
        store.addSecret(textSecret("web", "TOKEN", "token-value-123"));
        store.addSecret(fileSecret("web", "KEY", std::string("line1\n\0bytes\xff", 13), "key.pem"));
        environment["PATH"] = "/usr/bin:/bin";
    }

    std::string runRoot() const { return (folder.path / "orrindel").string(); }

    Kelto kelto() {
        Kelto tool(
            store, environment, FileMaterializer(runRoot()),
            [this](std::string_view text) { out += text; },
            [this](std::string_view text) { err += text; });
        tool.currentDirectory = folder.path;
        return tool;
    }

    int run(std::vector<std::string> arguments) {
        out.clear();
        err.clear();
        return kelto().run(arguments);
    }
};

} // namespace orrindel::test
