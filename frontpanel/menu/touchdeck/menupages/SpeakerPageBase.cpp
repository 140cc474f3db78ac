/*
 * Translates a speaker mute choice between its option number, its AlwaysOn value and its text
 * through one table, and emits the page's values as a record. Choosing an option or taking an
 * incoming text only changes the stored mode and text; Send has to be called separately. Send lets
 * the derived page fill the record first and then writes the mute, origin and Save fields, so the
 * base's values win.
 */
#include "SpeakerPageBase.h"

#include "OptionButton.h"

#include <QButtonGroup>
#include <QPushButton>

#include <cstring>

namespace touchdeck {

namespace {

const struct
{
    int alwaysOn;
    const char* text;
} kMuteTable[cSpeakerPageBase::kMuteModes] = {
    {1, "Never Mute"}, {0, "Mute with Headphone Insertion"}, {2, "Always Mute"}};

bool IsOption(int option)
{
    return option >= 1 && option <= cSpeakerPageBase::kMuteModes;
}

// No option checked: the group is exclusive, so it lets go while clearing.
void ClearOptions(cOptionButton* options)
{
    for (int i = 0; i < cSpeakerPageBase::kMuteModes; ++i) {
        QAbstractButton* button = options->Button(i);
        QButtonGroup* group = button->group();
        if (group != nullptr)
            group->setExclusive(false);
        button->setChecked(false);
        if (group != nullptr)
            group->setExclusive(true);
    }
}

} // namespace

cSpeakerPageBase::cSpeakerPageBase(QWidget* parent, PageIndex_e page)
    : cPageBase(parent)
    , mePage(page)
{
}

int cSpeakerPageBase::MuteOptionOfText(const char* text)
{
    if (text == nullptr)
        return 0;
    for (int option = 1; option <= kMuteModes; ++option)
        if (std::strcmp(text, kMuteTable[option - 1].text) == 0)
            return option;
    return 0;
}

int cSpeakerPageBase::AlwaysOnOfOption(int option)
{
    return IsOption(option) ? kMuteTable[option - 1].alwaysOn : 0;
}

const char* cSpeakerPageBase::MuteTextOfOption(int option)
{
    return IsOption(option) ? kMuteTable[option - 1].text : "";
}

void cSpeakerPageBase::Send()
{
    if (!mbReady)
        return;
    ToneControl_s tone{};
    FillRecord(tone);
    tone.AlwaysOn = miAlwaysOn;
    tone.OriginFromFp = 1;
    tone.Save = mbSave ? 1 : 0;
    // Cut to one byte less than the field, so the zero left by the record's initialisation still
    // ends the text.
    const QByteArray text = msMuteText.toLatin1().left(kSpeakerMuteTextSize - 1);
    std::memcpy(tone.SpeakerMute, text.constData(), static_cast<size_t>(text.size()));
    emit sigSetToneInfoData(&tone, mePage);
}

void cSpeakerPageBase::ChooseMuteOption(int option)
{
    // Cleared before the check: an option outside 1..3 keeps the old mode and AlwaysOn value, but
    // the next record carries an empty mute text.
    msMuteText.clear();
    if (!IsOption(option))
        return;
    miMuteMode = option;
    miAlwaysOn = AlwaysOnOfOption(option);
    msMuteText = QString::fromLatin1(MuteTextOfOption(option));
}

void cSpeakerPageBase::TakeMuteText(const char* text, cOptionButton* options)
{
    msMuteText.clear();
    const int option = MuteOptionOfText(text);
    if (option == 0) {
        ClearOptions(options);
        return;
    }
    miMuteMode = option;
    msMuteText = QString::fromLatin1(MuteTextOfOption(option));
    options->SetChecked(option);
}

void cSpeakerPageBase::LeaveSaving()
{
    // The flag is up only around this one Send. While mbReady is false nothing is emitted, yet the
    // page is still left.
    mbSave = true;
    Send();
    mbSave = false;
    emit sigExitToPage(PAGE_UNIT_SETTINGS);
}

} // namespace touchdeck
