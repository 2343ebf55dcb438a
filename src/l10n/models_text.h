#pragma once

#include <cstddef>
#include <cstdint>

namespace l10n {

// The texts of on-device models: names, descriptions, download questions, language names and
// size units, in the order of every language's table in models_catalogue.cpp. New texts go at
// the end, just before kCount.
enum class ModelsText : uint16_t {
    SpeechBaseTitle,  // "Quick speech model"
    SpeechBaseDescription,  // "Writes down what is said, quickly. Best for clear English."
    SpeechBaseQuestion,  // "Download the quick speech model?"
    SpeechSmallTitle,  // "Better speech model"
    SpeechSmallDescription,  // "More accurate, also for Hungarian, German and other languages."
    SpeechSmallQuestion,  // "Download the better speech model?"
    SpeechBestTitle,  // "Best speech model"
    SpeechBestDescription,  // "The most accurate in every language. Takes longer."
    SpeechBestQuestion,  // "Download the best speech model?"
    SubjectTitle,  // "Subject finder"
    SubjectDescription,  // "Finds the main subject of a picture to cut it out."
    SubjectQuestion,  // "Download the subject finder?"
    PeopleTitle,  // "People finder"
    PeopleDescription,  // "Finds people in each frame, quickly enough for whole clips."
    PeopleQuestion,  // "Download the people finder?"
    AssistantTitle,  // "Document assistant"
    AssistantDescription,  // "Summarises documents and answers questions about them, in many languages."
    AssistantQuestion,  // "Download the document assistant?"
    TranslationTitle,  // "Translation {from} → {to}"
    TranslationDescription,  // "Translates documents on this computer."
    TranslationQuestion,  // "Download the {from} → {to} translation model?"
    RuntimeTitle,  // "Picture model runtime"
    RuntimeDescription,  // "Runs the picture models. Downloaded with the first one."
    RuntimeQuestion,  // "Download the picture model runtime?"
    LanguageHungarian,  // "Hungarian"
    LanguageRomanian,  // "Romanian"
    LanguageGerman,  // "German"
    LanguageFrench,  // "French"
    LanguageSpanish,  // "Spanish"
    LanguageEnglish,  // "English"
    SizeMegabytes,  // "{n} MB"
    SizeGigabytes,  // "{n} GB"
    PageTitle,  // "On-device models"
    StatusDownloading,  // "Downloading {n}%"
    StatusNotHere,  // "Not available on this computer"
    StatusNotInBuild,  // "Not available in this build"
    StatusNotDownloaded,  // "Not downloaded, {size}"
    StatusDownloaded,  // "Downloaded, {size}"
    Download,  // "Download"
    CancelDownload,  // "Cancel"
    Delete,  // "Delete"
    OfferDownload,  // "Download"
    OfferCancel,  // "Cancel"
    OfferDetail,  // "{size}, once. It then works offline on this computer, and nothing you open leaves it."
    ModelReady,  // "{name} is ready."
    DownloadDidNotFinish,  // "The download did not finish: {reason}"
    DownloadDamaged,  // "The file arrived damaged and was thrown away. Try again."
    ModelRemovedAsDamaged,  // "A downloaded model was damaged on this computer and was removed. Download it again to use it."
    DownloadFailedNamed,  // "{name} could not be downloaded: {reason}"
    ReasonNoConnection,  // "there is no connection to the server. Check your internet connection and try again."
    ReasonRefused,  // "the server refused the download. Try again later."
    ReasonCut,  // "the download was cut off. Try again."
    ReasonInsecure,  // "no secure connection to the server could be made. Try again later; if this keeps happening, your network may be intercepting the connection."
    ReasonMismatch,  // "the file did not match and was thrown away. Try again."
    ReasonNotSaved,  // "the file could not be saved on this computer. Check that there is enough free space."
    ReasonOther,  // "something went wrong. Try again."
    kCount
};

inline constexpr size_t kModelsTextCount = static_cast<size_t>(ModelsText::kCount);

}  // namespace l10n
