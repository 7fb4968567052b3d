// The notify sinks: the engine tells them each step of a receive, a send, an
// import or an export on the thread that runs it, and they turn the steps
// into messages posted to the progress window. They never touch a window
// themselves, and without an owner window they count but post nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/mailops/MailTaskState.h"
#include "engine/public/store/QvMailFileRun.h"
#include "engine/public/transport/QvRetriever.h"
#include "engine/public/transport/Sender.h"
#include "platform/base/WinTypes.h"

// Counts and part progress of a receive or a send reach the progress window
// at most once per ProgressPostSpacing milliseconds (MailTaskState.h); the
// first step, the totals and the last count always do. Each post wakes the
// window's thread, and small mail comes faster than a person reads a count.
// Tests that follow every step set the spacing 0. Whether the user is at
// the program (IsProgramInUse) is kept there too.
// Says whether a step is to be posted now, by that spacing.
class ProgressPacer {
 public:
  bool Due();

 private:
  DWORD last_ = 0;
  bool started_ = false;
};

// Engine connection state (1 connecting, 2 connected, 3 released) as the
// progress window's kind (0, 1, 2; 3 anything else).
WPARAM ConnectionKind(long engineState);

// What the receive and the send sink keep alike: the count of messages done
// against a total, posted to the owner as the pacing lets it (the last one
// held back is posted at the end), and the last error the engine told.
class PacedCountSink {
 public:
  PacedCountSink(const PacedCountSink&) = delete;
  PacedCountSink& operator=(const PacedCountSink&) = delete;
  int Count() const { return count_; }
  uint32_t ErrorCode() const { return errorCode_; }
  int32_t ErrorDetail() const { return errorDetail_; }

 protected:
  PacedCountSink(HWND owner, int total) : total_(total), owner_(owner) {}
  // Posts the last count when the pacing held it back.
  ~PacedCountSink();
  void Post(UINT message, WPARAM w, LPARAM l) const;
  // One more done.
  void CountOne();
  void KeepError(long code, long detail) {
    errorCode_ = static_cast<uint32_t>(code);
    errorDetail_ = static_cast<int32_t>(detail);
  }

  int count_ = 0;
  int total_;
  bool countHeld_ = false;

 private:
  HWND owner_;
  ProgressPacer countPacer_;
  uint32_t errorCode_ = 0;
  int32_t errorDetail_ = -1;
};

class QvRecvNotifySink : public QvRetriever::Notify, public PacedCountSink {
 public:
  enum : unsigned int {
    kReceived = 0,
    kReceivedPart = 1,
    kError = 3,
    kEnd = 4,
    kTotals = 7,
    kPartProgress = 8,
    kConnection = 11,
  };

  // The total is 1 until the engine tells it.
  explicit QvRecvNotifySink(HWND owner) : PacedCountSink(owner, 1) {}
  bool notify(unsigned int message, long w, long l) override;
  void isActive(bool* answer, QvRetriever* retriever) override;
  // True unless `flag` is null; the flag is true when the device runs
  // unattended or the user is at the program.
  bool IsActiveNow(bool* flag) const;

  int Total() const { return total_; }

 private:
  int partTotal_ = 1;
  ProgressPacer partPacer_;
};

class QvSendNotifySink : public Sender::Notify, public PacedCountSink {
 public:
  enum : int { kFailed = 0, kSent = 1, kQueueFailed = 2, kClosing = 3, kConnection = 4 };

  // Posts the count 0 of `total` at once, before anything is sent.
  QvSendNotifySink(HWND owner, int total);
  void notify(int message, long w, long l) override;
};

// Export and import: each item done pauses a little so the progress window
// repaints while the engine works (not without a window).
class QvFileRunNotifySink : public QvMailFileRun::Notification {
 public:
  void Start(uint32_t total) override;
  void Progress(uint32_t done) override;
  void End(uint32_t cancelled) override;
  int Count() const { return count_; }

 protected:
  QvFileRunNotifySink(HWND owner, DWORD pauseMs) : owner_(owner), pauseMs_(pauseMs) {}
  ~QvFileRunNotifySink() = default;

 private:
  HWND owner_;
  DWORD pauseMs_;
  int count_ = 0;
  int total_ = 0;
};

class QvExportNotifySink : public QvFileRunNotifySink {
 public:
  explicit QvExportNotifySink(HWND owner) : QvFileRunNotifySink(owner, 10) {}
};

class QvImportNotifySink : public QvFileRunNotifySink {
 public:
  explicit QvImportNotifySink(HWND owner) : QvFileRunNotifySink(owner, 100) {}
};
