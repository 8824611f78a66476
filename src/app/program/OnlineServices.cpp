/*
 * Turns the build's settings into configurations for the web client and the local game service,
 * and makes both reachable for the game while an OnlineServices object lives. The constructor
 * first builds the two members from those configurations, then publishes the remote addresses and
 * ids, and installs the services last; the destructor withdraws them again. Only the web client is
 * attached to the engine as a system. A later switch between windowed and windowless play goes
 * through setWindowed, which works out the sign-in answer again from the same settings.
 */
#include "app/program/OnlineServices.h"

#include <filesystem>
#include <map>

#include "app/program/ChosenLanguage.h"
#include "core/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/store/PrefStore.h"

namespace app {

namespace {
constexpr std::string_view kRemoteSection = "remote.";
}

engine::WebConfig webConfigFrom(const Settings& s) {
    engine::WebConfig c;
    c.connectTimeoutMs = std::max<int64_t>(1, s.getInt("web.connect_timeout_ms", c.connectTimeoutMs));
    c.totalTimeoutMs = std::max<int64_t>(1, s.getInt("web.total_timeout_ms", c.totalTimeoutMs));
    // The floor of 1 is applied before the cast: a negative setting turned straight into size_t
    // would become a huge limit.
    c.maxBodyBytes = static_cast<size_t>(std::max<int64_t>(1, s.getInt("web.max_body_bytes", c.maxBodyBytes)));
    c.maxRedirects = std::max<int64_t>(0, s.getInt("web.max_redirects", c.maxRedirects));
    return c;
}

namespace {
// The service's screens in the language the player chose, as a phone's service follows the phone's.
// Arabic in reading order, like every text of the game: the UI joins its letters and draws it from the right.
engine::GameServiceTexts gameServiceTexts() {
    static const LanguageRow<engine::GameServiceTexts> kRows[] = {
        {"Arabic", {"تسجيل الدخول إلى خدمة الألعاب؟", "تسجيل الدخول", "إلغاء", "أفضل النتائج", "لا توجد نتائج بعد", "إغلاق"}},
        {"France", {"Se connecter au service de jeux ?", "Se connecter", "Annuler", "Meilleurs scores", "Pas encore de score", "Fermer"}},
        {"German", {"Beim Spieledienst anmelden?", "Anmelden", "Abbrechen", "Bestenliste", "Noch keine Punkte", "Schließen"}},
        {"Spain", {"¿Iniciar sesión en el servicio de juegos?", "Iniciar sesión", "Cancelar", "Mejores puntuaciones", "Aún no hay puntuaciones", "Cerrar"}},
        {"Italy", {"Accedere al servizio di gioco?", "Accedi", "Annulla", "Punteggi migliori", "Ancora nessun punteggio", "Chiudi"}},
        {"Japan", {"ゲームサービスに\u200bサインインしますか？", "サインイン", "キャンセル", "ベストスコア", "まだ\u200bスコアがありません", "閉じる"}},
    };
    return inChosenLanguage(kRows);
}
}  // namespace

engine::LocalGameServiceConfig gameServiceConfigFrom(const Settings& s, const std::string& dataDir, bool windowed) {
    engine::LocalGameServiceConfig c;
    // The function itself is handed over, not its result, so the language is looked up when the
    // texts are asked for.
    c.texts = gameServiceTexts;
    // With an empty dataDir no folder is made and databasePath keeps its default; setWindowed
    // relies on this.
    if (!dataDir.empty()) {
        std::error_code ec;  // a directory that cannot be made fails at the open, which logs and keeps going
        std::filesystem::create_directories(dataDir, ec);
        c.databasePath = (std::filesystem::path(dataDir) / "gameservice.db").string();
    }
    // "ui" asks the player; "sign_in" and "cancel" answer at once. Without a window, "headless_answer" decides.
    const std::string prompt = s.getString("gameservice.prompt", "ui");
    // In a window, "sign_in" gives no prompt and autoSignIn true. With "ui", or without a window,
    // the answer comes from headless_answer, so autoSignIn follows that setting even while the
    // prompt is shown.
    const std::string answer = windowed && prompt != "ui" ? prompt : s.getString("gameservice.headless_answer", "cancel");
    c.showPrompt = windowed && prompt == "ui";
    c.autoSignIn = answer == "sign_in";
    c.reportsSucceed = s.getBool("gameservice.reports_succeed", c.reportsSucceed);
    c.leaderboardRows = static_cast<int32_t>(s.getInt("gameservice.leaderboard_rows", c.leaderboardRows));
    return c;
}

// The settings are kept by reference for setWindowed, so they must outlive this object.
OnlineServices::OnlineServices(const Settings& settings, const std::string& dataDir, bool windowed)
    : web(webConfigFrom(settings)), gameService(gameServiceConfigFrom(settings, dataDir, windowed)), settings_(settings) {
    std::map<std::string, std::string, std::less<>> addresses;
    // The prefix is cut off: "remote.news" is stored under "news".
    for (const auto& [key, value] : settings.values)
        if (key.compare(0, kRemoteSection.size(), kRemoteSection) == 0) addresses[key.substr(kRemoteSection.size())] = value;
    engine::setWebAddresses(std::move(addresses));
    engine::setGameServiceIds({settings.getString("gameservice.leaderboard_id"), settings.getString("gameservice.achievement_id")});
    engine::installWeb(&web);
    engine::installGameService(&gameService);
}

OnlineServices::~OnlineServices() {
    // Both pointers are cleared here, before the members they point to are destroyed.
    engine::installGameService(nullptr);
    engine::installWeb(nullptr);
}

void OnlineServices::attach(engine::Engine& engine) { engine.addSystem(&web); }
void OnlineServices::detach(engine::Engine& engine) { engine.removeSystem(&web); }

void OnlineServices::setWindowed(bool windowed) {
    const engine::LocalGameServiceConfig c = gameServiceConfigFrom(settings_, "", windowed);
    gameService.setPromptMode(c.showPrompt, c.autoSignIn);
}

}  // namespace app
