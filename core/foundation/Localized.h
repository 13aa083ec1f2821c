/*
 * Keeps the user-visible texts in one macro list that is expanded several times with different row
 * macros: here into the declarations of `Localized`, and in the source file into the function
 * definitions and the table behind `Localized::all`. One row therefore drives all three, and they
 * cannot drift apart. A caller asks a member function for its text and, if the text holds braces,
 * passes it to `fillPlaceholders` before showing it. Every row needs exactly three arguments, even
 * if the note is "", and every line of the list but the last must end in a backslash.
 */
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// Every user-visible text that the code gives to alerts, buttons, menus, placeholders,
// status labels and section titles: the member name, the key (the English text itself, or
// two capitalised words joined by a dot) and the note for translators. The default value
// of every text is empty, so a key missing from the string table shows as the key.
// Placeholders in braces ("{filename}") are filled by the caller after the look-up.
#define VORN_LOCALIZED_TEXTS(TEXT)                                                                                     \
    TEXT(connecting, "Connecting...", "Short text to indicates a download is attempting a connection")                 \
    TEXT(paused, "Paused", "Short text to indicate a download is paused")                                              \
    TEXT(failed, "Failed", "Short text to indicate a download has failed")                                             \
    TEXT(finalizing, "Finalizing...",                                                                                  \
         "Short text to indicates download is doing a finalization step before completetition")                        \
    TEXT(completed, "Completed", "Short text to indicate a download has completed")                                    \
    TEXT(waitingForWifi, "Waiting for Wi-Fi",                                                                          \
         "Message displayed when the download is waiting for Wi-Fi to become available")                               \
    TEXT(downloadedOfTotal, "{downloaded_size} of {total_size}",                                                       \
         "Text shown on a download list item to indicate the downloaded size out of the total file size")              \
    TEXT(showFile, "Show.File", "Button to show location of the selected file")                                        \
    TEXT(redownload, "Redownload", "Button to download the selected file again")                                       \
    TEXT(refreshUrl, "Refresh URL", "Button to refresh (update) a download URL")                                       \
    TEXT(clearDownload, "Clear.Download", "Button to clear a downloaded item from the list")                           \
    TEXT(clearAndDeleteFile, "Clear & Delete File",                                                                    \
         "Button to clear a downloaded item from the list and delete the downloaded file")                             \
    TEXT(clearAllCompleted, "Clear All Completed",                                                                     \
         "Button to clear all completed (downloads). If possible use the same word to translate 'clear' as "           \
         "translated in 'Clear.Download' string.")                                                                     \
    TEXT(addDownload, "Add Download", "Button to add a new download")                                                  \
    TEXT(insertDownloadUrl, "Insert download URL:", "Prompt to insert download URL")                                   \
    TEXT(addItem, "Add.Item", "Add new item")                                                                          \
    TEXT(refresh, "Refresh", "Button to confirm refreshing URL")                                                       \
    TEXT(fileNameMismatchWarning,                                                                                      \
         "File name does not match the original file. Are you sure you want to use this URL?",                         \
         "Warning that the entered url has a different file name compared to the original url")                        \
    TEXT(error, "Error", "Error dialog title")                                                                         \
    TEXT(urlInvalid, "URL is invalid.", "Error dialog message")                                                        \
    TEXT(cannotDownload, "Cannot Download", "Dialog title")                                                            \
    TEXT(restrictedContentMessage,                                                                                     \
         "This app does not allow downloading video or music content from unauthorized sources.", "Dialog text")       \
    TEXT(siteAsksLogin, "The site is asking you to login", "Dialog text")                                              \
    TEXT(login, "Login", "Button to login into a site")                                                                \
    TEXT(user, "user", "user name")                                                                                    \
    TEXT(password, "password", "")                                                                                     \
    TEXT(downloadWithApp, "Download with Vorn", "Button to download a file with Vorn (App name)")                      \
    TEXT(openInNewTab, "Open link in new tab", "Button to open link in a new browser tab")                             \
    TEXT(downloadQuestion, "Download {filename}?", "Prompt to ask the user if he/she wishes to download a file")       \
    TEXT(download, "Download", "Button to download a file")                                                            \
    TEXT(addBookmark, "Add bookmark", "Button to add a browser bookmark")                                              \
    TEXT(untitledBookmark, "Untitled.Bookmark", "(Referred to a browser bookmark)")                                    \
    TEXT(setHomepage, "Set as homepage", "Button to set homepage")                                                     \
    TEXT(removeHomepage, "Remove homepage", "Button to remove homepage")                                               \
    TEXT(requestMobileSite, "Request mobile site", "Button to switch to the mobile version of a web site")             \
    TEXT(requestDesktopSite, "Request desktop site", "Button to switch to the desktop version of a web site")          \
    TEXT(history, "History", "Bookmarks title")                                                                        \
    TEXT(bookmarks, "Bookmarks", "Bookmarks title")                                                                    \
    TEXT(suggestions, "Suggestions", "Google search suggestions")                                                      \
    TEXT(newTab, "New tab", "New browser tab button")                                                                  \
    TEXT(closeAll, "Close all", "Button to close all (browser tabs)")                                                  \
    TEXT(closeAllButActive, "Close all but active", "Button to close all (browser tabs) except active one")            \
    TEXT(search, "Search", "Search item placeholder text")                                                             \
    TEXT(noHistory, "No history", "Text indicating no browser history is present")                                     \
    TEXT(noBookmarks, "No bookmarks", "Text indicating no browser bookmarks are present")                              \
    TEXT(renameBookmark, "Rename Bookmark", "Dialog title (referred to a browser bookmark)")                           \
    TEXT(insertBookmarkName, "Insert.Bookmark", "Prompt to insert new (browser bookmark) name")                        \
    TEXT(unknownArtist, "Unknown Artist", "Text displayed on the music player when the artist is unknown")             \
    TEXT(searchFiles, "Search Files", "Placeholder text in the file search box")                                       \
    TEXT(noFolders, "No folders", "Text shown when there are no folders present")                                      \
    TEXT(createFolder, "Create Folder", "Dialog title")                                                                \
    TEXT(insertFolderName, "Insert new folder name:", "Promt to insert new folder name")                               \
    TEXT(createFolderConfirm, "Create.Folder", "Short button to confirm creating a folder")                            \
    TEXT(orderByName, "Order by name", "Button to order (files) by name")                                              \
    TEXT(orderBySize, "Order by size", "Button to order (files) by size")                                              \
    TEXT(orderByType, "Order by type", "Button to order (files) by type")                                              \
    TEXT(orderByDate, "Order by date", "Button to order (files) by date")                                              \
    TEXT(importFile, "Import file", "Button to import a file (to the app)")                                            \
    TEXT(importPhoto, "Import photo", "Button to import photo (to the app)")                                           \
    TEXT(selectMultiple, "Select multiple", "Button to select multiple (files or folders)")                            \
    TEXT(deselectAll, "Deselect all", "Button to deselect all (files or folders)")                                     \
    TEXT(selectAll, "Select all", "Button to select all (files or folders)")                                           \
    TEXT(endSelection, "End", "Button to end current action (of selecting files)")                                     \
    TEXT(moveFile, "Move.File", "Button to move (a file) to another location")                                         \
    TEXT(duplicateFile, "Duplicate.File", "Button to duplicate (a file)")                                              \
    TEXT(addToZip, "Add to zip", "Button to add (a file) to zip archive")                                              \
    TEXT(insertZipName, "Insert zip archive name:", "Prompt to insert zip archive name")                               \
    TEXT(unzip, "Unzip", "Button to unzip (a zip file)")                                                               \
    TEXT(exportAudioM4a, "Export audio (m4a)",                                                                         \
         "Button to extract audio (from a selected video file) in m4a audio format")                                   \
    TEXT(exportAudioMp3, "Export audio (mp3)",                                                                         \
         "Button to extract audio (from a selected video file) in mp3 audio format")                                   \
    TEXT(shareContent, "Share.Content", "Share (a selected file or media content)")                                    \
    TEXT(moveHere, "Move here", "Button to confirm moving (a file) here")                                              \
    TEXT(downloadHere, "Download here", "")                                                                            \
    TEXT(insertFileName, "Insert.File", "Prompt to insert a new (file or folder) name")                                \
    TEXT(extractQuestion, "Extract {filename}?", "Ask to extract a zip archive")                                       \
    TEXT(extract, "Extract", "Button to confirm extracting (a zip archive)")                                           \
    TEXT(archivePasswordProtected, "{filename} is protected by a password.",                                           \
         "Error dialog text: an archive cannot be extracted without its password")                                     \
    TEXT(archiveDamaged, "{filename} is damaged or not an archive.", "Error dialog text: an archive cannot be read")   \
    TEXT(archiveNoSpace, "Not enough free space for {filename}.",                                                      \
         "Error dialog text: the disk is too full to extract an archive")                                              \
    TEXT(archiveItemsSkipped, "Some items of {filename} were skipped.",                                                \
         "Error dialog text: unsafe items (links, paths leaving the folder) of an archive were not extracted")         \
    TEXT(noPreview, "No preview", "Text shown when a file cannot be previewed")                                        \
    TEXT(audioExportFailed, "Audio export failed", "Error dialog title")                                               \
    TEXT(noTracksFound, "No tracks found.", "Error dialog text: no (audio) tracks found")                              \
    TEXT(audioExportError, "Error occured while exporting audio.",                                                     \
         "Error dialog text: error while exporting audio (from a video file)")                                         \
    TEXT(noPhotosPermission, "No Photos Permission", "No Photos Permission Title")                                     \
    TEXT(enablePhotosAccess, "Please enable access to Photos in settings to proceed.", "No Photos Permission Message") \
    TEXT(clearHistoryQuestion, "Clear browser history & cache data?", "Confirmation dialog")                           \
    TEXT(clearCache, "Clear.Cache", "Short button to confirm clearing browser cache & history")                        \
    TEXT(processing, "Processing...", "Indicates an action is in progress")                                            \
    TEXT(partsExplanation,                                                                                             \
         "Downloads are accelerated by dividing files into multiple parts and downloading each part simultaneously. "  \
         "Changing the number of parts does not affect active downloads. Not all websites support multi-part "         \
         "downloads.",                                                                                                 \
         "If possible use the same word to translate 'part' as translated in FqP-AZ-PKA.text")                         \
    TEXT(connectWifiForSharing, "Please connect this device to a wifi network to start file sharing.", "")             \
    TEXT(fileSharingStartError, "An error occured while starting file sharing.", "")                                   \
    TEXT(rate, "Rate", "Button to rate the app on the App Store")                                                      \
    TEXT(notNow, "Not now", "Button to dismiss rating the app on the App Store")                                       \
    TEXT(cancel, "Cancel", "Cancel button")                                                                            \
    TEXT(ok, "OK", "OK button")                                                                                        \
    TEXT(copyUrl, "Copy URL", "Button to copy URL")                                                                    \
    TEXT(renameItem, "Rename.Item", "Button to rename an item (a file, browser bookmark or other)")                    \
    TEXT(deleteItem, "Delete.Item", "Button to delete an item (a file, browser bookmark or other)")                    \
    TEXT(documents, "Documents", "Name of the default documents folder")                                               \
    TEXT(settingsSearchEngine, "Search Engine", "Settings row: the search engine of the browser")                      \
    TEXT(settingsBlockPopups, "Block Pop-ups", "Settings row: switch to block pop-up windows in the browser")          \
    TEXT(settingsBlockAds, "Block Ads", "Settings row: switch to block ads in the browser")                            \
    TEXT(settingsClearHistory, "Clear History and Cache", "Settings row: clear the browser history and cache")         \
    TEXT(settingsBrowserSection, "Browser", "Settings section title: browser settings")                                \
    TEXT(settingsSharingSection, "File Sharing", "Settings section title: Wi-Fi file sharing")                         \
    TEXT(wifiFileSharing, "Wi-Fi File Sharing", "Settings row and card title: share the Documents folder over Wi-Fi")  \
    TEXT(settingsShowQrCode, "Show QR Code", "Settings row: show the file sharing address as a QR code")               \
    TEXT(settingsShareHelp, "How does file sharing work?", "Button (and its tool tip) explaining Wi-Fi file sharing")  \
    TEXT(shareHelpText,                                                                                                \
         "Switch on Wi-Fi File Sharing, then open the address shown under “Show QR Code” in a web browser on a "   \
         "computer or phone connected to the same Wi-Fi network. There you can browse, download and upload the files " \
         "in Documents while this window stays open.",                                                                 \
         "Text of the card explaining Wi-Fi file sharing")                                                             \
    TEXT(settingsDownloadFolder, "Download Folder", "Settings row: the folder that receives new downloads")            \
    TEXT(settingsParts, "Parts per Download", "Settings row: the number of parts of each new download")                \
    TEXT(settingsDownloadOverWifi, "Download over Wi-Fi Only", "Settings row: switch to download only over Wi-Fi")     \
    TEXT(downloadFolderRefused, "Choose a folder inside Documents that exists.",                                       \
         "Error message: the chosen download folder is outside Documents or gone")                                     \
    TEXT(sharingKeepsScreenOn, "Sharing files over Wi-Fi", "Reason shown by the desktop for keeping the screen on")    \
    TEXT(reviewTitle, "Enjoying Vorn?", "Title of the card asking the user to rate the app")                           \
    TEXT(reviewMessage, "If Vorn makes your downloads easier, please take a moment to rate it.",                       \
         "Text of the card asking the user to rate the app")                                                           \
    TEXT(noTitle, "No title", "Default title of a new bookmark for a page without a title")                            \
    TEXT(popupBlocked, "Popup blocked", "Banner shown when the browser blocked a popup window")                        \
    TEXT(browserTabTitle, "Tab.Browser", "Title of the window's tab that holds the web browser")                       \
    TEXT(filesTabTitle, "Tab.Files", "Title of the window's tab that holds the file manager")                          \
    TEXT(settingsTabTitle, "Tab.Settings", "Title of the window's tab that holds the settings")                        \
    TEXT(nameCannotBeUsed, "This name cannot be used.", "Error dialog text: a typed file or folder name is refused")   \
    TEXT(downloadsTitle, "Downloads", "Title of the list of downloads")                                                \
    TEXT(noFiles, "No files", "Text shown when a folder holds no file or folder")                                      \
    TEXT(zipItemUnreadable, "Not every file could be read, so {filename} was not made.",                               \
         "Error dialog text: a file to pack into a new zip archive could not be read, so no archive was made")         \
    TEXT(zipNotWritten, "{filename} could not be written.",                                                            \
         "Error dialog text: a new zip archive could not be written (a full disk, for example)")

namespace vorn {

/// One text as the code defines it.
struct LocalizedText {
    // The member function's name as text, made by the preprocessor from the first argument of the
    // row: "showFile" for the row whose key is "Show.File". It takes no part in the look-up, so
    // renaming a member changes this field and the callers but leaves the string tables valid. It
    // must be a C++ identifier that no other row uses, and not `all`, since it becomes a member
    // without parameters in `Localized`.
    std::string_view name;
    // The exact string given to the string table, including case, punctuation and braces. Editing
    // even one character makes it a different key, so the entry in each string table has to change
    // with it. Because a missing entry shows the key itself, a key written as plain English still
    // reads well then, while one like "Show.File" appears with its dot. A key with placeholders
    // also tells translators which names to keep: for "{downloaded_size} of {total_size}" a
    // translation may swap the two, since `fillPlaceholders` searches by name and not by position,
    // but a changed spelling inside the braces would be left unfilled.
    std::string_view key;
    // Empty in every entry that `Localized::all` returns, because the row macro writes "" here and
    // the list has no argument for it. The look-up functions do not read this field; they pass the
    // key alone.
    std::string_view defaultValue;
    // The note from the third argument of the row, empty where the row gives "", as `password`
    // does, so a check must not count an empty note as a missing row. A note or key split over
    // several source lines is still one string here, because the compiler joins neighbouring
    // literals; the pieces need their own spaces at the seams, as in "...multiple parts and
    // downloading each part simultaneously. " followed by "Changing the number...".
    std::string_view comment;
};

/// The user-visible texts. Each member is looked up once, on its first call, in the string
/// table of the user's language (StringTable::shared()) and then stays the same for the
/// rest of the run, whatever the process locale or a later change of language. Any
/// thread: the first look-up of each text happens exactly once, later calls take no lock.
struct Localized {
    // Everything in the type is static, so an object of it would hold nothing. The deleted
    // constructor makes both `Localized x;` and `Localized{}` fail to compile, and the texts are
    // reached as `Localized::paused()`.
    Localized() = delete;

// Takes all three arguments because the list passes three to whichever macro it is given, though a
// declaration needs only the name. The semicolon belongs to the macro, since the rows follow each
// other with nothing between them: `paused` becomes `static const std::string& paused();`.
// Returning a reference avoids a copy per call. It refers to a string that lives until static
// objects are destroyed at exit, so callers can keep it while the program runs, but the destructor
// of another static object should not rely on it.
#define VORN_DECLARE_LOCALIZED_TEXT(name, key, comment) static const std::string& name();
    // Declares one function per row, in list order, which is also the order of the entries of
    // `all`. A new row at the end needs a backslash added to the line that was last before, and a
    // `//` comment must not stand between the rows, because the joined lines would make it swallow
    // everything after it. Removing a row removes its function, so any caller left behind fails to
    // compile instead of showing a wrong text. A key missing from a string table, by contrast, is
    // noticed only at run time, which is what `all` lets a check find.
    VORN_LOCALIZED_TEXTS(VORN_DECLARE_LOCALIZED_TEXT)
#undef VORN_DECLARE_LOCALIZED_TEXT

    /// Every text in table order, for checks of the string tables.
    static std::span<const LocalizedText> all();
};

/// `text` with every occurrence of each placeholder replaced by its value, in one pass
/// (a value that holds a placeholder name is not replaced again):
/// fillPlaceholders(Localized::downloadQuestion(), {{"{filename}", "a.zip"}}).
[[nodiscard]] std::string fillPlaceholders(std::string_view text,
                                           std::initializer_list<std::pair<std::string_view, std::string_view>> values);

} // namespace vorn
