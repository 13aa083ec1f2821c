/*
 * Drives a store that compiles content rule lists, keeps each as a JSON file named after its
 * identifier, and answers look-ups through completions. The fixture turns these asynchronous calls
 * into plain return values, so each request has finished before the next one starts. The tests
 * cover replacement, refused texts and identifiers, damaged files and the reuse of compiled rules.
 */
#include "core/app/LocalContentRuleListStore.h"

#include "core/browser/ContentRuleSet.h"
#include "core/foundation/Resources.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace vorn {
namespace {

// Holds what one completion delivered. The tests expect either a list or an error, and the field
// that was not delivered stays empty.
struct Outcome {
    std::shared_ptr<const ContentRuleList> list;
    std::optional<ContentRuleListError> error;
};

class LocalContentRuleListStoreTest : public testing::Test {
protected:
    // Waits on the main loop for a completion that arrives on the store's queue.
    Outcome await(const std::function<void(ContentRuleListStore::Completion)>& request) {
        // The flag and the result are shared with the callback rather than captured by reference,
        // so a completion that arrives after the wait has given up still writes to live objects.
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto outcome = std::make_shared<Outcome>();
        request([done, outcome](auto list, auto error) {
            outcome->list = std::move(list);
            outcome->error = std::move(error);
            // This must come after both fields are filled: the atomic store publishes them to the
            // waiting thread, which reads the outcome once it sees true.
            done->store(true);
        });
        EXPECT_TRUE(test::runUntil([&] { return done->load(); }));
        return *outcome;
    }
    Outcome compile(const std::string& identifier, const std::string& text) {
        return await([&](auto completion) { store.compileContentRuleList(identifier, text, std::move(completion)); });
    }
    Outcome lookUp(const std::string& identifier) {
        return await([&](auto completion) { store.lookUpContentRuleList(identifier, std::move(completion)); });
    }

    test::TemporaryDirectory folder;
    // Declared after the folder, whose path it needs, and therefore destroyed before the folder
    // is.
    LocalContentRuleListStore store{folder.path() / "content-rules"};
};

TEST_F(LocalContentRuleListStoreTest, CompiledListIsFoundByItsIdentifierAndReplacedByTheNextCompile) {
    const std::string first = R"([{"trigger": {"url-filter": "ads"}, "action": {"type": "block"}}])";
    const std::string second = R"([{"trigger": {"url-filter": "track"}, "action": {"type": "block-cookies"}}])";

    // A look-up before any compile must give an error as well as no list, so callers can tell that
    // the list is missing.
    auto missing = lookUp("ad-rules");
    EXPECT_FALSE(missing.list);
    ASSERT_TRUE(missing.error);

    auto compiled = compile("ad-rules", first);
    ASSERT_TRUE(compiled.list);
    EXPECT_FALSE(compiled.error);
    EXPECT_EQ(compiled.list->identifier, "ad-rules");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "content-rules" / "ad-rules.json"));
    // The look-up must return the source text unchanged, character for character, not a rewritten
    // form of the JSON.
    EXPECT_EQ(lookUp("ad-rules").list->encodedContentRuleList, first);

    ASSERT_TRUE(compile("ad-rules", second).list);
    EXPECT_EQ(lookUp("ad-rules").list->encodedContentRuleList, second);
    EXPECT_FALSE(lookUp("other-rules").list);
}

TEST_F(LocalContentRuleListStoreTest, TextThatIsNoRuleListIsRefusedAndNothingIsStored) {
    // Each pair is a text to refuse and a fragment its error must contain. Rules are numbered from
    // 0, so a fault in the second of two rules is reported as Rule 1, which also shows that
    // checking goes on past a valid first rule.
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "not valid JSON"},
        {"\xff\xfe[]", "not valid JSON"},
        {R"({"trigger": {}})", "not a JSON array"},
        {R"([42])", "Rule 0 is not an object"},
        {R"([{"action": {"type": "block"}}])", "Rule 0 has no \"trigger\" object"},
        {R"([{"trigger": {"url-filter": 5}, "action": {"type": "block"}}])", "url-filter"},
        {R"([{"trigger": {"url-filter": "a"}, "action": {"type": "block"}}, {"trigger": {"url-filter": "b"}}])",
         "Rule 1 has no \"action\" object"},
        {R"([{"trigger": {"url-filter": "a"}, "action": {"kind": "block"}}])", "\"type\""},
        // Well-formed, but no rule list this browser can apply.
        {R"([{"trigger": {"url-filter": "a"}, "action": {"type": "block"}},
             {"trigger": {"url-filter": "ads|track"}, "action": {"type": "block"}}])",
         "Rule 1 has a url-filter with \"|\""},
        {R"([{"trigger": {"url-filter": "a"}, "action": {"type": "hide"}}])", "Rule 0 has the unknown action type"},
    };
    for (const auto& [text, problem] : cases) {
        SCOPED_TRACE(text);
        auto outcome = compile("ad-rules", text);
        EXPECT_FALSE(outcome.list);
        ASSERT_TRUE(outcome.error);
        EXPECT_NE(outcome.error->description.find(problem), std::string::npos) << outcome.error->description;
    }
    // All cases used the same identifier, so one check at the end shows that none of them left a
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "content-rules" / "ad-rules.json"));
}

TEST_F(LocalContentRuleListStoreTest, IdentifiersThatWouldLeaveTheFolderAreRefused) {
    const std::string rules = R"([{"trigger": {"url-filter": "x"}, "action": {"type": "block"}}])";
    // These cover a parent step, a subfolder, an empty name, a leading dot and the parent folder
    // itself. Compiling and looking up must both refuse them, since each would form a path from
    // the identifier.
    for (const char* identifier : {"../escape", "a/b", "", ".hidden", ".."}) {
        SCOPED_TRACE(identifier);
        EXPECT_TRUE(compile(identifier, rules).error);
        EXPECT_TRUE(lookUp(identifier).error);
    }
    // This is where "../escape" would land if it were joined to the content-rules folder and given
    // the .json ending.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "escape.json"));
}

TEST_F(LocalContentRuleListStoreTest, DamagedStoredListIsReportedAsMissing) {
    // The first text is cut off in the middle of the JSON. The second parses, but its url-filter
    // uses "|", which compiling refuses too, so stored files are held to the same rules as new
    // ones.
    for (const char* damaged :
         {"[{\"trigger\": ", R"([{"trigger": {"url-filter": "a|b"}, "action": {"type": "block"}}])"}) {
        SCOPED_TRACE(damaged);
        // A new store for each case has no compiled list in memory, so the look-up has to read the
        // damaged file.
        LocalContentRuleListStore fresh{folder.path() / "content-rules"};
        test::writeFile(folder.path() / "content-rules" / "ad-rules.json", damaged);
        auto outcome = await([&](auto completion) { fresh.lookUpContentRuleList("ad-rules", std::move(completion)); });
        EXPECT_FALSE(outcome.list);
        ASSERT_TRUE(outcome.error);
        EXPECT_NE(outcome.error->description.find("damaged"), std::string::npos);
    }
}

TEST_F(LocalContentRuleListStoreTest, LookUpsCarryTheCompiledRulesAndKeepThemForLaterLookUps) {
    const std::string rules = R"([{"trigger": {"url-filter": "/ads\\.js"}, "action": {"type": "block"}}])";
    // Writing the file directly skips the compile call, so the rules checked below must have been
    // built by the look-up itself.
    test::writeFile(folder.path() / "content-rules" / "ad-rules.json", rules);
    const auto first = lookUp("ad-rules");
    ASSERT_TRUE(first.list);
    ASSERT_TRUE(first.list->rules);
    // After raw string and JSON unescaping the filter is /ads\.js, where the dot is literal, and
    // it matches the end of this address.
    EXPECT_TRUE(first.list->rules->match({.url = "http://a.test/ads.js"}).block);
    // Compiled once: a later look-up gives the same rules, even when the file went meanwhile.
    std::filesystem::remove(folder.path() / "content-rules" / "ad-rules.json");
    EXPECT_EQ(lookUp("ad-rules").list->rules, first.list->rules);
    // A new compile replaces them.
    const auto second = compile("ad-rules", R"([{"trigger": {"url-filter": "/b"}, "action": {"type": "block"}}])");
    ASSERT_TRUE(second.list);
    EXPECT_EQ(lookUp("ad-rules").list->rules, second.list->rules);
}

TEST_F(LocalContentRuleListStoreTest, BundledAdRulesAreAValidRuleList) {
    const auto file = Resources::path("adrules.json");
    ASSERT_TRUE(file);
    // The validator returns the problem it found, so an empty result means that the list is
    // accepted.
    EXPECT_FALSE(LocalContentRuleListStore::validate(test::readFile(*file)));
}

} // namespace
} // namespace vorn
