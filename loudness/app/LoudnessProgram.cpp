/*
 * Fits a loudness program into the general backend skeleton. Run wraps the program's settings in
 * callbacks; the skeleton then calls back for set-up, messages, timer steps and clean-up, and
 * these reach the parser, calculation and publisher through the accessors in mSettings. The static
 * callbacks carry no object, so they find the program through its singleton, which must exist
 * while the loop runs.
 */
#include "LoudnessProgram.h"

#include "LcReactor.h"
#include "LoudnessCalc.h"
#include "LoudnessParser.h"
#include "LoudnessPublisher.h"

#include <string>

cLoudnessProgram* cLoudnessProgram::GetInstance()
{
    return cSingleton<cLoudnessProgram>::Get();
}

void cLoudnessProgram::DeleteInstance()
{
    cSingleton<cLoudnessProgram>::Delete();
}

int cLoudnessProgram::Run(const LoudnessProgramSettings& settings, cBackendOptions& options, int argc, char** argv)
{
    mSettings = settings;
    mlMeterSet = settings.defaultMeterSet;
    // The default is stored first, so it holds unless -m replaces it.
    options.AddOption('m', [this](const char* a) { return ParseDecimal(a, mlMeterSet); });

    BackendSettings s = settings.backend;
    s.reactor = [] { return static_cast<MqReactor*>(cLcReactor::GetInstance()); };
    s.reader = OnText;
    s.binaryReader = OnBinary;
    // The program's own hook is copied into the lambda because this one takes its place; it runs
    // after the logger is set.
    s.afterOptions = [after = settings.backend.afterOptions] {
        mpLogger = Logger::GetInstance();
        return after ? after() : 0;
    };
    s.setUp = [this] { return SetUp(); };
    s.cleanUp = [this] { CleanUp(); };
    // The meter set is read when the key is asked for, not here, so a parsed -m value counts: name
    // "X" gives "X" for set 0 and "X2" for set 2.
    s.hbKey = [this, name = std::string(settings.backend.name)] {
        return mlMeterSet == 0 ? name : name + std::to_string(mlMeterSet);
    };
    return cBackendProgram::GetInstance()->Run(s, options, argc, argv);
}

bool cLoudnessProgram::SetUp()
{
    cBackendProgram* program = cBackendProgram::GetInstance();
    cLcReactor::SetMeterSetNo(mlMeterSet);
    // The meter set is passed on before the parser and calculation are first asked for.
    if (mSettings.prepare)
        mSettings.prepare(mlMeterSet);
    if (mSettings.parser() == nullptr)
        return false;
    cLoudnessCalc* calc = mSettings.calc();
    if (calc == nullptr || calc->LoudCalcInit() != 0)
        return false;
    const bool published = SetUpPublisher(program->Slot(), program->Address());
    const bool subscribed = mSettings.subscribe(program->Reactor(), mlMeterSet);
    // Subscribing is tried even when the publisher failed, but the timer starts only if both
    // succeeded.
    return published && subscribed && program->AddTimer(OnStep, kStepMs) != -1;
}

bool cLoudnessProgram::SetUpPublisher(int slot, const char* address)
{
    cLoudnessPublisher* pub = mSettings.publisher();
    const bool bound = pub != nullptr && pub->Init(address);
    if (!bound)
        SITE_CRITICAL("Failed to initialize HWM Pubs.");
    if (pub != nullptr)
        pub->SetSlot(slot);
    cLoudnessPublisher::SetLogLevel(MsgLevel_Info);
    return bound;
}

void cLoudnessProgram::CleanUp()
{
    // Each part is checked for null, since set-up can fail before all of them exist.
    cLoudnessPublisher* pub = mSettings.publisher();
    if (pub != nullptr)
        pub->DestroySockets();
    cLoudnessCalc* calc = mSettings.calc();
    if (calc != nullptr)
        calc->LoudCalcCleanup();
}

int cLoudnessProgram::OnText(const char* topic, const char* data)
{
    cLoudnessParser* parser = GetInstance()->mSettings.parser();
    return parser != nullptr ? parser->ParseMessage(topic, data) : -1;
}

int cLoudnessProgram::OnBinary(const char* topic, const MqFrames& frames)
{
    cLoudnessParser* parser = GetInstance()->mSettings.parser();
    return parser != nullptr ? parser->ParseBinaryMessage(topic, frames) : -1;
}

int cLoudnessProgram::OnStep(zloop_t*, int, void*)
{
    cLoudnessCalc* calc = GetInstance()->mSettings.calc();
    if (calc != nullptr)
        calc->SendLoudnessData();
    // Zero keeps the loop running; -1 from a timer handler would end it.
    return 0;
}
