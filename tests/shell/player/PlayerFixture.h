/*
 * Wires a MusicPlayer to fake audio, a settings file of its own and empty files on disk, so that a
 * test can drive playback without real sound. The members are built in declaration order, player
 * last, and only then does the constructor body write the files and the two ordering settings.
 */
#pragma once

#include "core/foundation/Settings.h"
#include "core/player/MusicPlayer.h"
#include "tests/support/FakeAudioPlayer.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace vorn::test {

/// A music player over scripted audio players, for a folder of (empty) audio files.
struct PlayerFixture {
    explicit PlayerFixture(std::initializer_list<const char*> names = {"a.mp3", "b.mp3", "c.mp3"}) {
        for (const char* name : names) {
            writeFile(folder.path() / name, "");
        }
        // These are set after the player exists, so they reach it through the settings store and
        // not through its constructor.
        settings.set(SettingsKey::fileOrdering, std::int64_t{0});
        settings.set(SettingsKey::fileSorting, true);
    }

    [[nodiscard]] std::filesystem::path file(const std::string& name) const { return folder.path() / name; }
    [[nodiscard]] std::string currentName() const {
        return player.currentFile() ? player.currentFile()->filename().string() : std::string();
    }

    TemporaryDirectory folder;
    TemporaryDirectory settingsFolder;
    Settings settings{settingsFolder.path() / "settings.json"};
    FakeAudioPlayerFactory audio;
    RemoteCommandCenter commands;
    NowPlayingInfoCenter nowPlaying;
    RouteChangeCenter routes;
    // Stays the last member: its initializer uses audio, commands, nowPlaying, routes and
    // settings, which must already be constructed. The fixed seed keeps shuffled orders
    // repeatable.
    MusicPlayer player{{.makeAudioPlayer = audio.factory(),
                        .remoteCommands = commands,
                        .nowPlaying = nowPlaying,
                        .routeChanges = routes,
                        .settings = settings,
                        .readTags = [](const std::filesystem::path&) { return SongTags{}; },
                        .shuffleSeed = 3}};
};

} // namespace vorn::test
