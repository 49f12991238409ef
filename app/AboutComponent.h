#pragma once

#include "ProjectInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The About tab: the program's version, the credits, a link to the maker's web site and a button
    that asks the maker's server whether a newer version exists.
*/
class AboutComponent : public juce::Component
{
public:
    /** The program's own version; the same text the application object reports. */
    static constexpr const char* version = ProjectInfo::versionString;

    /** The maker's web site. The link shows and opens it, and the version file is fetched from it. */
    static constexpr const char* makerWebsite = "https://tarnwick.example";

    /** Where the version file lies on the maker's server. */
    static constexpr const char* versionFilePath = "/product_versions/Tarnwick.txt";

    /** The longest the version check may block the window, for the whole request. */
    static constexpr int versionRequestTimeOutMs = 10000;

    /** The longest answer the version check reads; a longer one is no answer. */
    static constexpr int maxVersionAnswerBytes = 65536;

    /** How long after construction the credits are filled in. */
    static constexpr int creditsFillDelayMs = 100;

    AboutComponent();
    ~AboutComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Puts the credits and the disclaimer into the text area; runs once, shortly after construction. */
    void fillCreditsText();

    //==============================================================================
    /** A version number as the version check reads it. */
    struct VersionNumber
    {
        int major = 0;
        int minor = 0;
        int patch = 0;

        /** major x 1000 + minor + patch / 1000: orders versions while minor and patch stay below 1000. */
        double getValue() const noexcept;

        bool operator== (const VersionNumber& other) const noexcept;
        bool operator!= (const VersionNumber& other) const noexcept { return ! operator== (other); }
    };

    enum class VersionCheckOutcome
    {
        retrieveFailed,
        upToDate,
        newerAvailable,
        notReleased
    };

    /** Reads major, minor and patch out of a text such as "1.0.5"; a part without digits is 0. */
    static VersionNumber parseVersionNumber (const juce::String& text);

    /** Compares the server's answer with the local version; an empty answer means the fetch failed. */
    static VersionCheckOutcome compareVersions (const juce::String& answer,
                                                const juce::String& localVersion = version);

    /** The message box text and icon that report an outcome. */
    static juce::String getOutcomeMessage (VersionCheckOutcome outcome);
    static juce::MessageBoxIconType getOutcomeIcon (VersionCheckOutcome outcome);

    /** Fetches the version file (blocking, at most versionRequestTimeOutMs); empty when the request
        fails, takes longer or the file is longer than maxVersionAnswerBytes. */
    static juce::String fetchVersionAnswer (const juce::String& baseAddress);

    /** Fetches the version file from baseAddress, compares it with this program's version and
        reports the outcome in a (non-modal) message box. Blocks while the request runs. */
    static void checkForNewerVersion (const juce::String& baseAddress = makerWebsite);

    /** The credits text that follows the "Credits" heading. */
    static juce::String getCreditsBody();

private:
    juce::Label versionLabel;
    juce::TextEditor txtEditor { "txtEditor" };
    juce::HyperlinkButton websiteLink;
    juce::TextButton checkVersionButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
