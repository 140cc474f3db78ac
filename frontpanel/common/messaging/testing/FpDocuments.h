#pragma once
// The tests' table of the front panels' documents: every body a front-panel
// program writes (peer documents, requests to the hardware manager and the
// application server, Dolby control), and the formats the front panels fix
// for what they read from outside (notifications, the Dolby zoom's video
// lines). Writers' tests check what they send against it; test fakes build
// what they send from it. It is the outside reference of those checks: each
// form is written out here whole, keys and words as they travel, never
// taken from the message homes the products write and read with, so a key
// changed in a home fails a test instead of changing both sides. The form
// language: FpDocumentForm.h.
//
// Where one topic has several documents (a short and a ranged request, two
// Dolby control selections, two speaker-assignment documents on different
// endpoints), each has its own row.

#include <cstddef>
#include <string>
#include <vector>

struct FpDocument_t
{
    const char* topic;
    const char* form;
    const char* writer;   // class and operation, or the outside writer
    const char* endpoint; // where it travels
};

// Every row, in table order.
const std::vector<FpDocument_t>& FpDocuments();

// The rows of one topic (in table order); empty for an unknown topic.
std::vector<const FpDocument_t*> FpDocumentsOf(const std::string& topic);

// True when the body has the form of one of the topic's rows; otherwise
// false with each row's reason in *why.
bool FpBodyMatchesTopic(const std::string& topic, const std::string& body,
                        std::string* why = nullptr);
