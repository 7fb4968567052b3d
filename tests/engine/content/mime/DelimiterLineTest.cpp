// A body line that reads as one of our own multipart delimiters: in plain,
// decorated and attached mail, the sent text is read back whole by our
// decoder and by GMime, and only a part that needs it leaves its plain form.
#include <gmime/gmime.h>

#include "engine/content/HeaderText.h"
#include "platform/base/WideText.h"
#include "tests/engine/content/mime/MimeTestSupport.h"

using namespace mimetest;

namespace {

enum class Kind { kPlain, kDecorated, kAttached };

struct GMimeView {
  std::string plain, html;       // text parts as a reader gets them (UTF-8, LF)
  std::vector<std::string> files;  // attachments' decoded bytes
};

std::string WithoutCr(std::string s) {
  std::erase(s, '\r');
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

void CollectPart(GMimeObject*, GMimeObject* part, gpointer data) {
  auto* view = static_cast<GMimeView*>(data);
  if (!GMIME_IS_PART(part)) return;
  if (GMIME_IS_TEXT_PART(part) && !g_mime_part_is_attachment(GMIME_PART(part))) {
    char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
    std::string s = text != nullptr ? text : "";
    g_free(text);
    GMimeContentType* type = g_mime_object_get_content_type(part);
    (g_mime_content_type_is_type(type, "text", "html") ? view->html : view->plain) = WithoutCr(s);
    return;
  }
  GMimeStream* out = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), out);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
  view->files.emplace_back(reinterpret_cast<const char*>(bytes->data), bytes->len);
  g_object_unref(out);
}

GMimeView ReadWithGMime(const std::string& raw) {
  static const bool ready = [] {
    g_mime_init();
    return true;
  }();
  (void)ready;
  GMimeView view;
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(raw.data(), raw.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
  if (message != nullptr) {
    g_mime_message_foreach(message, CollectPart, &view);
    g_object_unref(message);
  }
  g_object_unref(parser);
  g_object_unref(stream);
  return view;
}

std::string Utf8Lf(std::wstring wide) {
  content::ReplaceAllW(wide, L"\r\n", L"\n");
  return WithoutCr(qv::WideToUtf8(wide));
}

class DelimiterLine : public MimeTest {};

TEST_F(DelimiterLine, EveryBoundaryLineInEveryKindOfMailComesBackWhole) {
  std::wstring folder = DeviceFolder(L"Files");
  std::string file = "attached bytes\n--next_bound_m4345\n";
  for (int i = 0; i < 200; ++i) file.push_back(static_cast<char>(i));
  WriteDeviceFile(folder + L"data.bin", file);

  const char* kBoundaries[] = {"next_bound_m4345", "next_bound_a3234", "next_bound_r2123"};
  const char* kForms[] = {"--%s", "--%s--", "%s", "x--%s"};
  int cases = 0;
  for (const char* boundary : kBoundaries) {
    for (const char* form : kForms) {
      for (Kind kind : {Kind::kPlain, Kind::kDecorated, Kind::kAttached}) {
        for (bool japanese : {false, true}) {
          char buffer[64];
          std::snprintf(buffer, sizeof(buffer), form, boundary);
          std::wstring line = W(buffer);
          std::string label = std::string(buffer) + " kind " + std::to_string(static_cast<int>(kind)) +
                              (japanese ? " japanese" : " ascii");
          Email mail;
          mail.fromAddress = L"taro@example.jp";
          mail.to = {L"hanako@example.jp"};
          mail.subject = L"boundary";
          mail.body = (japanese ? L"前の行\r\n" : L"before\r\n") + line + L"\r\n" + line + L"\r\nafter = end";
          if (kind == Kind::kDecorated) mail.htmlBody = L"<p>上</p>\r\n" + line + L"\r\n<p>下</p>";
          if (kind != Kind::kPlain) {
            Enclosure e;
            e.folder = folder;
            e.name = L"data.bin";
            mail.attachments = {e};
          }
          Email sent = mail;
          std::string raw;
          ASSERT_TRUE(eml_.Encode(&sent, &raw)) << label;
          ++cases;

          // The plain part leaves its plain form only when a line of it
          // could end the part.
          bool delimiter = line.starts_with(L"--") && kind != Kind::kPlain;
          size_t qp = 0;
          for (size_t at = raw.find("quoted-printable"); at != std::string::npos;
               at = raw.find("quoted-printable", at + 1))
            ++qp;
          EXPECT_EQ(qp, (delimiter ? 1u : 0u) + (kind == Kind::kDecorated ? 1u : 0u)) << label;

          Email back;
          ASSERT_TRUE(eml_.Decode(&back, &raw)) << label;
          EXPECT_EQ(back.body, mail.body) << label;
          EXPECT_EQ(back.htmlBody, mail.htmlBody) << label;
          ASSERT_EQ(back.attachments.size(), mail.attachments.size()) << label;
          if (!back.attachments.empty()) {
            Enclosure out = back.attachments.front();
            out.folder = DeviceFolder(L"Out");
            out.name = L"back" + std::to_wstring(cases) + L".bin";
            ASSERT_TRUE(eml_.GetEnclosure(raw, out)) << label;
            EXPECT_EQ(ReadDeviceFile(out.folder + out.name), file) << label;
          }

          GMimeView view = ReadWithGMime(raw);
          EXPECT_EQ(view.plain, Utf8Lf(mail.body)) << label;
          EXPECT_EQ(view.html, Utf8Lf(mail.htmlBody)) << label;
          ASSERT_EQ(view.files.size(), mail.attachments.size()) << label;
          if (!view.files.empty()) {
            EXPECT_EQ(view.files.front(), file) << label;
          }
        }
      }
    }
  }
  EXPECT_EQ(cases, 72);
}

TEST_F(DelimiterLine, AHtmlLineSplitOntoADelimiterIsEscapedToo) {
  // A soft break of a long HTML line can put a delimiter at a line start.
  Email mail;
  mail.fromAddress = L"taro@example.jp";
  mail.to = {L"hanako@example.jp"};
  mail.body = L"text";
  for (int shift = 60; shift < 80; ++shift) {
    mail.htmlBody = std::wstring(static_cast<size_t>(shift), L'a') + L"--next_bound_a3234 tail";
    Email sent = mail;
    std::string raw;
    ASSERT_TRUE(eml_.Encode(&sent, &raw));
    EXPECT_EQ(raw.find("\n--next_bound_a3234 tail"), std::string::npos) << shift;
    Email back;
    ASSERT_TRUE(eml_.Decode(&back, &raw));
    EXPECT_EQ(back.htmlBody, mail.htmlBody) << shift;
    EXPECT_EQ(ReadWithGMime(raw).html, Utf8Lf(mail.htmlBody)) << shift;
  }
}

}  // namespace
