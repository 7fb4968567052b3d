// The session of one account, made directly from the engine's objects: what
// it answers, the folders it keeps, the snapshot a task takes of it, and
// the swap that makes it the current one.
#include <memory>
#include <thread>

#include "app/mailops/session/MailSession.h"
#include "tests/app/mailops/MailOpsFixture.h"

namespace qv::test {
namespace {

class MailSessionTest : public MailOpsTest {
 protected:
  // A session of `name` as the account switch makes one.
  static std::unique_ptr<MailSession> SessionOf(const std::wstring& name) {
    std::unique_ptr<QvAccountInfoInterface> info(QvAccountInfoInterface::OpenAccountInfo(name, L""));
    QvAccountInfoInterface::Attributes read;
    read.SelectAll();
    EXPECT_TRUE(info && info->GetAccountInfoAttributes(&read));
    QvAccountSettings settings;
    static_cast<QvAccountInfoInterface::Attributes&>(settings) = read;
    std::unique_ptr<QvStorageInterface> storage(info ? info->OpenStorage() : nullptr);
    EXPECT_TRUE(storage);
    return std::make_unique<MailSession>(name, settings, std::move(info), std::move(storage));
  }
};

TEST_F(MailSessionTest, ASessionAnswersForItsAccountAndAnEmptyOneForNone) {
  const TestAccount a = MakeAccount(L"alpha");
  Store(L"alpha", a.trays[kReceiveBox], 4, 3);
  Store(L"alpha", a.sendChildren[0], 2, 1);
  Store(L"alpha", a.trays[kOutbox], 3, 3);  // the outbox does not count

  const MailSession none;
  std::unique_ptr<MailSession> alpha = SessionOf(L"alpha");
  struct Row {
    const MailSession* session;
    bool open;
    const wchar_t* name;
    DWORD ids[6];  // kinds -1 to 4
  };
  const Row rows[] = {
      {&none, false, L"", {0, 0, 0, 0, 0, 0}},
      {alpha.get(), true, L"alpha", {0, a.trays[0], a.trays[1], a.trays[2], a.trays[3], 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.session->IsOpen(), row.open);
    EXPECT_EQ(std::wstring(row.session->Name()), row.name);
    EXPECT_EQ(row.session->Storage() != nullptr, row.open);
    for (int kind = -1; kind <= 4; ++kind) EXPECT_EQ(row.session->SystemFolderId(kind), row.ids[kind + 1]) << kind;
    const MailTaskAccount snapshot = row.session->TaskAccount();
    EXPECT_EQ(snapshot.name, row.name);
    EXPECT_EQ(snapshot.systemFolderIds[kReceiveBox], row.ids[1]);
    EXPECT_EQ(snapshot.systemFolderIds[kOutbox], row.ids[4]);
    EXPECT_EQ(row.session->KeptFolderCount(), 0u);
    EXPECT_EQ(row.session->KeptBoxUnread(), -1);
  }

  // The receive box and its three, the send box and its three, outbox, drafts.
  EXPECT_TRUE(alpha->KeepFolders().empty());
  EXPECT_EQ(alpha->KeptFolderCount(), 10u);
  EXPECT_EQ(alpha->KeptBoxUnread(), 4);
  EXPECT_NE(alpha->KeptFolder(a.receiveChildren[2]), nullptr);
  EXPECT_EQ(alpha->KeptFolder(0xFFFFFF), nullptr);
  alpha->LetFoldersGo();
  EXPECT_EQ(alpha->KeptFolderCount(), 0u);
  EXPECT_EQ(alpha->KeptBoxUnread(), -1);

  alpha->Rename(L"gamma");
  EXPECT_EQ(std::wstring(alpha->Name()), L"gamma");
  EXPECT_EQ(alpha->Settings().name, L"gamma");
  EXPECT_EQ(alpha->TaskAccount().name, L"gamma");
}

TEST_F(MailSessionTest, AChangedMessageLeavesTheRowCacheOfTheSessionThatKeepsItsFolder) {
  const TestAccount a = MakeAccount(L"alpha");
  const Ids ids = Store(L"alpha", a.trays[kReceiveBox], 2, 2);
  std::unique_ptr<MailSession> alpha = SessionOf(L"alpha");
  ASSERT_TRUE(alpha->KeepFolders().empty());
  for (unsigned long id : ids) {
    QvMailListItem row;
    row.messageId = static_cast<DWORD>(id);
    alpha->Rows().Add(row);
  }
  ASSERT_EQ(alpha->Rows().Count(), 2u);
  // A change through objects of the session's own storage reaches the kept
  // folder's observer.
  std::unique_ptr<QvMessageInterface> message(alpha->Storage()->OpenMessage(ids[0]));
  ASSERT_TRUE(message);
  QvMessageInterface::Attributes read;
  read.mask = QvMessageInterface::kUnread;
  read.unread = 0;
  ASSERT_TRUE(message->SetAttributes(read));
  QvMailListItem row;
  EXPECT_FALSE(alpha->Rows().Find(static_cast<DWORD>(ids[0]), &row));
  EXPECT_TRUE(alpha->Rows().Find(static_cast<DWORD>(ids[1]), &row));
}

TEST_F(MailSessionTest, TheSwapMakesTheSessionCurrentAndPublishesItsSnapshot) {
  const TestAccount a = MakeAccount(L"alpha");
  MailTaskAccount published;
  EXPECT_FALSE(CurrentTaskAccount(&published));

  std::unique_ptr<MailSession> old = ReplaceSession(SessionOf(L"alpha"));
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->IsOpen());
  EXPECT_EQ(std::wstring(GetCurrentAccountName()), L"alpha");
  DWORD id = 0;
  EXPECT_TRUE(GetSystemFolderId(kDrafts, &id));
  EXPECT_EQ(id, a.trays[kDrafts]);
  ASSERT_TRUE(CurrentTaskAccount(&published));
  EXPECT_EQ(published.name, L"alpha");

  // Another thread has no session and cannot swap one in; it reads the
  // snapshot only.
  struct Seen {
    bool session = true, replaced = true, snapshot = false;
  } seen;
  std::thread worker([&] {
    seen.session = CurrentSession() != nullptr;
    seen.replaced = ReplaceSession(std::make_unique<MailSession>()) != nullptr;
    MailTaskAccount account;
    seen.snapshot = CurrentTaskAccount(&account) && account.name == L"alpha";
  });
  worker.join();
  EXPECT_FALSE(seen.session);
  EXPECT_FALSE(seen.replaced);
  EXPECT_TRUE(seen.snapshot);
  EXPECT_EQ(std::wstring(GetCurrentAccountName()), L"alpha");

  std::unique_ptr<MailSession> alpha = ReplaceSession(std::make_unique<MailSession>());
  ASSERT_TRUE(alpha);
  EXPECT_EQ(std::wstring(alpha->Name()), L"alpha");
  EXPECT_FALSE(CurrentTaskAccount(&published));
  EXPECT_EQ(CurrentStorage(), nullptr);
}

}  // namespace
}  // namespace qv::test
