// Which real-program run chooses which rows of the command table, and the
// rows no run chooses with the reason. CommandTableTest holds every row to
// one of the two lists; a run that keeps its own record of what it chose
// (CommandRunPads) fails when it did not choose a row named here for it.
#pragma once

#include <string>
#include <vector>

#include "tests/app/commands/CommandTable.h"

namespace qv::test {

// Rows of one screen and resource, by their items (a launcher's by place).
struct RowSet {
  const char* screen;
  int resource;
  std::vector<unsigned> items;
  const wchar_t* popup = nullptr;  // where one item stands in two popups: which
};

struct RunRows {
  const char* run;  // "Suite.Test" of tests/app/display
  std::vector<RowSet> rows;
};

struct RowsNotRun {
  RowSet rows;
  const char* reason;
};

inline const std::vector<RunRows>& ChosenRows() {
  static const std::vector<RunRows> runs = {
      {"CommandRun.TheLaunchersRows", {{"launcher", 0, {0, 1, 2, 3, 4, 5, 6}}}},
      {"CommandRun.TheFramesSoftKeyAndTransfers", {{"launcher", 165, {2547, 40117, 40125, 40126}}}},
      {"CommandRun.TheFramesAccountsAndScreens",
       {{"launcher", 165, {40080, 40128, 40105, 40150}}, {"launcher", 145, {33000}}}},
      {"CommandRun.TheSettingsLaunchersRowsAndSoftKeys",
       {{"settings launcher", 0, {0, 1, 2, 3}}, {"settings launcher", 193, {40123, 2}}}},
      {"CommandRun.TheFolderScreensSoftKeysMenuAndKeys",
       {{"folder screen", 162, {40123, 40111, 40082, 2528, 40188, 40084, 40142}},
        {"folder screen", 194, {2528, 40123}}}},
      {"CommandRun.TheFolderScreensTapAndHoldMenu",
       {{"folder screen", 195, {40123, 40111, 40082, 2528, 40188, 40084, 40142}}}},
      {"CommandRun.EscapeLeavesTheFramesRulesSheetAndTheFolderNameDialogs", {{"small dialogs", 151, {1, 2}}}},
      {"CommandRun.TheReceiveListsOpenForwardAndDelete", {{"mail list", 163, {40130, 2539, 2528}}}},
      {"CommandRun.TheReceiveListsReplies", {{"mail list", 163, {40189, 40207, 40121, 40208}}}},
      {"CommandRun.TheReceiveListsOperations",
       {{"mail list", 163, {40095}},
        {"mail list", 189, {40109, 40115, 40141, 40140, 40103, 40128, 40213, 40112, 40210}}}},
      {"CommandRun.TheReceiveListsKeysAndMarking",
       {{"mail list", 188, {2528, 40189}},
        {"mail list", 163, {40209}},
        {"mail list marking", 192, {40123, 2502, 2}}}},
      {"CommandRun.TheMarkingModesDoneDeletesTheMarkedMail", {{"mail list marking", 192, {40102}}}},
      {"CommandRun.TheReadingPagesRepliesAndForward", {{"reading page", 173, {2562, 40121, 2539}}}},
      {"CommandRun.TheReadingPagesMailCommands",
       {{"reading page", 173, {2528, 40115, 40109, 2563, 40134, 40153, 40128, 40154, 2}}}},
      {"CommandRun.TheComposePagesMenu",
       {{"compose page", 181, {40070, 40083, 40220, 40215, 40071, 40143, 40124, 40125}}}},
      {"CommandRun.TheComposePageMenus",
       {{"compose page", 181, {40095}, L"編集・形式"},
        {"compose page", 157, {57634, 57635, 57637, 40092, 40184, 40185}},
        {"decorated compose page", 182, {40095}, L"編集・形式"},
        {"decorated compose page", 158, {40183}},
        {"compose page with handwriting", 285, {40183}}}},
      {"CommandRun.TheDecoratedPagesTextDecorations",
       {{"decorated compose page", 158, {40163, 40160, 40161, 40162, 40174, 40178, 40176}}}},
      {"CommandRun.TheDecoratedPagesChoosers",
       {{"decorated compose page", 158, {40168, 40158, 40175, 40177, 40198}}}},
      {"AccountSetupRun.AnAccountMadeThroughTheSheetsReceivesOverTls", {{"new account name", 150, {1}}}},
      {"ContactSaveRun.AddressOfTheToFieldSavedAsANewContact", {{"compose address field", 180, {40066}}}},
      {"DeviceHandOffRun.ATelephoneLinkDialsAndSendsAShortMailThroughTheDesktop",
       {{"reading page link", 155, {40073, 40099}, L"電話"}}},
      {"InputPadClientRun.TheFaceMarkPadOpensForAnotherProgram", {{"face-mark pad", 178, {40147, 40144}}}},
      {"MessageRun.AComposeRequestWithAPictographAndAnAttachmentStoredAsDraft",
       {{"compose attachments", 153, {40089}}}},
      {"TemplateRun.SavedUnderATypedNameAndChosenAgain", {{"decoration palette", 184, {40198, 40177}}}},
      {"ComposeToolsRun.DecoratedMailWithTwoColoursAndAPictograph",
       {{"web pictograph pad (subject, decorated body)", 263, {40147, 40144}}}},
      {"CommandRunPads.ThePalettesSizesAndDefaultFormat",
       {{"decoration palette", 183, {40160, 40161, 40162}},
        {"decoration palette", 184, {40178}},
        {"decorated compose page", 182, {40202, 40186}, L"メニュー"}}},
      {"CommandRunPads.ThePalettesAlignmentAndParagraphEffects",
       {{"decoration palette", 185, {40171, 40172, 40173}},
        {"decoration palette", 186, {40170, 40204}},
        {"decoration palette", 187, {40157, 40203}}}},
      {"CommandRunPads.ThePalettesTemplatesAndClearingEveryFormat",
       {{"decoration palette", 184, {40176, 40177, 40198}}}},
      {"CommandRunPads.ThePictographPadsInsertSwapAndClose",
       {{"pictograph pad", 262, {40147, 40218, 40144}},
        {"web pictograph pad", 261, {40147, 40219, 40144}},
        {"web pictograph pad (subject, decorated body)", 263, {40147, 40144}},
        {"compose page", 181, {40143, 40186}}}},
      {"CommandRunPads.TheSentListsPagesAndQuestions",
       {{"mail list", 164, {40130, 40189, 40214, 2528, 40095}}, {"mail list", 189, {40115}}}},
      {"CommandRunPads.TheSentListsOrdersAndMarkingModes",
       {{"mail list", 164, {40131, 40132, 40133, 40211, 40209, 40212, 40104}}, {"mail list marking", 192, {2}}}},
      {"CommandRunPads.TheReceiveListsOrdersAndMarkingModes",
       {{"mail list", 163, {40131, 40132, 40133, 40211, 40209, 40212, 40104}}, {"mail list marking", 192, {2}}}},
      {"CommandRunPads.TheHistoriesTakeAnAddressOrNothing", {{"history", 287, {40222, 40221}}}},
      {"CommandRunPads.TheBodyAndAddressFieldsClipboardMenus",
       {{"text field", 159, {57634, 57635, 57637}}, {"compose address field", 180, {57634, 57635, 57637, 40136}}}},
      {"CommandRunPads.TheFileChoosersMenu", {{"file browser", 140, {40058, 40060, 40206, 40061, 40062, 40063}}}},
      {"CommandRunPads.TheDecoratedPagesClipboardItems",
       {{"decorated compose page", 158, {57635, 57634, 57637, 40092}},
        {"decorated compose page", 182, {40095}, L"編集・形式"}}},
      {"CommandRunPads.TheReplysQuotation", {{"compose page", 181, {40138}}}},
      {"CommandRunPads.TheNewAccountNamePagesCancel", {{"new account name", 150, {2}}}},
      {"CommandRunPads.TheSelectionModesBars",
       {{"text selection", 176, {40124, 57634}}, {"text selection", 177, {40124, 57635}}}},
      {"CommandRunPads.TheTextPageBesideAHandwritingPageClipboardItems",
       {{"compose page with handwriting", 285, {57635, 57634, 57637, 40092}}, {"compose page", 157, {40185}}}},
      {"CommandRunPads.TheOutboxListsOperationsHeldMenuAndSend",
       {{"mail list", 191, {40103, 40112, 40210}}, {"mail list", 161, {40095}}, {"mail list", 164, {40095, 40125}}}},
      {"CommandRunMessage.TheSentMailsReadingPage",
       {{"reading page", 258, {40095, 2}}, {"reading page", 259, {2528, 40153, 40196, 40197, 40214, 2}}}},
      {"CommandRunMessage.TheReceivedMailsReadingPageSendsAgain",
       {{"reading page", 175, {40095}}, {"reading page", 173, {40196, 40197, 40214}}}},
      {"CommandRunMessage.TheSentDecoratedMailsReadingPage",
       {{"reading page", 174, {2528, 40153, 40182, 40198, 40214, 2}}}},
      {"CommandRunMessage.TheDecoratedReadingPagesRepliesAndForward",
       {{"reading page", 175, {40095, 2562}}, {"reading page", 260, {2562, 40121, 2539}}}},
      {"CommandRunMessage.TheDecoratedReadingPagesMailCommands",
       {{"reading page", 260, {2528, 40115, 40109, 2563, 40134, 40153, 40128, 40154, 40198}}}},
      {"CommandRunMessage.TheDecoratedReadingPagesHandOffsAndClose",
       {{"reading page", 260, {40182, 40196, 40197, 40214, 2}}}},
      {"CommandRunMessage.TheDecoratedComposePagesMenu",
       {{"decorated compose page", 182,
         {40083, 40220, 40215, 40071, 40138, 40143, 40156, 40124, 40070, 40202, 40186, 40125}}}},
      {"CommandRunMessage.TheDecoratedComposePageRemovesAnAttachment",
       {{"decorated compose page", 182, {40089}}, {"decorated compose page", 182, {40095}, L"その他"}}},
      {"CommandRunMessage.TheReceivedPictureView",
       {{"picture view", 143, {2562, 2539, 40051, 40115, 2528, 40098, 40128}}}},
      {"CommandRunMessage.TheSentPictureView", {{"picture view", 166, {2563, 40051, 40115, 2528}}}},
      {"CommandRunMessage.TheHandwritingPagesTools",
       {{"handwriting page", 141,
         {40159, 40190, 40192, 40194, 40193, 40191, 40052, 40083, 40180, 40181, 40179, 57634, 57635, 57637, 40124,
          40183}},
        {"handwriting page", 144, {40192, 40193, 40194}}}},
      {"CommandRunMessage.TheHandwritingPageSavesAndSends", {{"handwriting page", 141, {40186, 40125}}}},
      {"CommandRunMessage.TheTemplatePreview", {{"template preview", 142, {1, 2}}}},
      {"CommandRunMessage.DeleteAllsQuestionDefaultsToDeletingAll", {{"mail list", 189, {40210}}}},
      {"CommandRunCompose.TheAddressLabelsMenuAndTheFieldsReplacing",
       {{"compose address label", 154, {40083, 40220, 40215}}, {"compose address field", 180, {40152}}}},
      {"CommandRunCompose.ThePreviewsSoftKeys", {{"sub-pages", 148, {1, 2}}}},
      {"CommandRunCompose.TheProgressWindowsAbortStopsAStalledReceive", {{"progress window", 171, {1082}}}},
      {"CommandRunCompose.TheTextPagesKeys", {{"text pages", 147, {2502, 57634}}}},
      {"CommandRunCompose.TheAttachmentListsMenuAndThePagesRemoval",
       {{"compose attachments", 153, {40070}}, {"compose page", 181, {40089}}, {"compose page", 181, {40095}, L"その他"}}},
      {"CommandRunHold.TheWebLinksMenu", {{"reading page link", 155, {40086, 40065, 57634, 40066, 40136}, L"URL"}}},
      {"CommandRunHold.TheMailLinksMenu", {{"reading page link", 155, {40098, 57634, 40066, 40136}, L"メール"}}},
      {"CommandRunHold.TheTelephoneLinksMenu", {{"reading page link", 155, {57634, 40066, 40136}, L"電話"}}},
      {"CommandRunHold.TheTextAndAddressMenus",
       {{"reading page text", 156, {57634, 2502}}, {"reading page address", 179, {40098, 57634, 40066, 40136}}}},
      {"CommandRunHold.TheAttachmentsMenu", {{"reading page attachment", 152, {40102, 57603}}}},
      {"CommandRunHold.ThePicturesMenuSavesIt", {{"reading page link", 155, {40200}, L"画像"}}},
      {"CommandRunHold.TheRestOfAMailReceivedInPart", {{"reading page", 173, {40094}}}},
      {"CommandRunHold.TheRestOfADecoratedMailReceivedInPart", {{"reading page", 260, {40094}}}},
  };
  return runs;
}

inline const std::vector<RowsNotRun>& RowsNoRunChooses() {
  static const std::vector<RowsNotRun> rows = {
      // The browser takes 40063 out of its menu and keeps 40064 only where
      // several files may be chosen, in 40063's place: the run that chooses
      // 40063's row taps this item.
      {{"file browser", 140, {40064}}, "shown in 40063's place; chosen through that row"},
      {{"decorated compose page", 158, {40164, 40165, 40166, 40167}},
       "the decorated page takes them out of the menu it shows, and the palette has no button for them"},
  };
  return rows;
}

inline bool InSet(const RowSet& set, const CommandRow& r) {
  if (std::string(set.screen) != r.screen || set.resource != r.resource) return false;
  if (set.popup && std::wstring(set.popup) != r.popup) return false;
  for (unsigned item : set.items) {
    if (item == r.item) return true;
  }
  return false;
}

// The table's rows the list gives `run`.
inline std::vector<const CommandRow*> RowsChosenBy(const std::string& run) {
  std::vector<const CommandRow*> out;
  for (const RunRows& r : ChosenRows()) {
    if (r.run != run) continue;
    for (const CommandRow& row : kCommands) {
      for (const RowSet& set : r.rows) {
        if (InSet(set, row)) out.push_back(&row);
      }
    }
  }
  return out;
}

}  // namespace qv::test
