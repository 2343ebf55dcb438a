/*
 * Starts the program through shell_main, installing the speech recognizers first in builds that
 * define ZVP_WITH_SPEECH.
 */
#include "shell/run/entry.h"

#ifdef ZVP_WITH_SPEECH
#include "shell/ml/app/model_states.h"
#include "shell/ml/speech/loading.h"
#endif

int main(int argc, char** argv) {
#ifdef ZVP_WITH_SPEECH
    shell::ml::app::install_speech_recognizers(shell::ml::speech::transcription_recognizers());
#endif
    return shell::run::shell_main(argc, argv);
}
