#include "core/browser/AddressBarModel.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

class AddressBarModelTest : public testing::Test {
protected:
    test::TemporaryDirectory folder;
    Settings settings{folder.path() / "settings.json"};
    SearchEngine engine{settings, SearchEndpoints{.google = "https://www.google.test",
                                                  .bing = "https://www.bing.test",
                                                  .duckDuckGo = "https://duckduckgo.test",
                                                  .suggestions = "https://suggest.test"}};
    AddressBarModel bar{engine};
};

TEST_F(AddressBarModelTest, EditingShowsTheFullAddressAndEndingWithoutCommitPutsTheHostBack) {
    bar.setPageUrl("https://example.test/a/b?c=d");
    EXPECT_EQ(bar.text(), "example.test");
    EXPECT_EQ(bar.alignment(), AddressBarAlignment::centred);
    EXPECT_FALSE(bar.cancelVisible());

    const auto start = bar.beginEditing();
    EXPECT_TRUE(start.afresh);
    EXPECT_EQ(start.text, "https://example.test/a/b?c=d");
    EXPECT_EQ(bar.alignment(), AddressBarAlignment::leading);
    EXPECT_TRUE(bar.cancelVisible());

    bar.textEdited("typed");
    bar.showSuggestions();
    EXPECT_FALSE(bar.reloadVisible());
    bar.hideSuggestions();
    bar.endEditing();
    EXPECT_EQ(bar.text(), "example.test");
    EXPECT_EQ(bar.alignment(), AddressBarAlignment::centred);
    EXPECT_FALSE(bar.cancelVisible());
    EXPECT_TRUE(bar.reloadVisible());
}

TEST_F(AddressBarModelTest, AResultsPageIsEditedAsItsTermAndACommitKeepsTheTypedText) {
    bar.setPageUrl("https://www.google.test/search?q=two+words");
    EXPECT_EQ(bar.text(), "two words");
    EXPECT_EQ(bar.beginEditing().text, "two words");
    bar.textEdited("C++");
    bar.showSuggestions();
    EXPECT_EQ(bar.commit(), "C++");
    EXPECT_FALSE(bar.suggestionsVisible());
    bar.endEditing();
    EXPECT_EQ(bar.text(), "C++") << "kept until the page's URL changes";
    EXPECT_FALSE(bar.didCommitSearch());
    bar.setPageUrl(engine.makeSearchURL("C++"));
    EXPECT_EQ(bar.text(), "C++");
}

TEST_F(AddressBarModelTest, EmptyTextCommitsNothingAndNoPageEditsAsEmpty) {
    EXPECT_EQ(bar.beginEditing().text, "");
    EXPECT_FALSE(bar.commit());
}

TEST_F(AddressBarModelTest, TheListStayingOverAFocusLossKeepsTheTextUntilCancel) {
    bar.setPageUrl("https://example.test/");
    bar.beginEditing();
    bar.textEdited("exa");
    bar.showSuggestions();
    bar.endEditing();
    EXPECT_EQ(bar.text(), "exa");
    EXPECT_TRUE(bar.cancelVisible());
    EXPECT_FALSE(bar.beginEditing().afresh) << "coming back keeps the typed text";
    EXPECT_EQ(bar.text(), "exa");
    bar.endEditing();

    bar.cancel();
    EXPECT_EQ(bar.text(), "example.test");
    EXPECT_FALSE(bar.cancelVisible());
    EXPECT_FALSE(bar.suggestionsVisible());
    EXPECT_EQ(bar.alignment(), AddressBarAlignment::centred);
}

TEST_F(AddressBarModelTest, AChosenSearchSuggestionIsTheCommittedText) {
    bar.setPageUrl("https://example.test/");
    bar.beginEditing();
    bar.showSuggestions();
    bar.chooseSearchSuggestion("two words");
    EXPECT_TRUE(bar.didCommitSearch());
    EXPECT_FALSE(bar.suggestionsVisible());
    bar.endEditing();
    EXPECT_EQ(bar.text(), "two words");
}

} // namespace
} // namespace vorn
