// Saves or loads the proxy settings of a settings file through the desktop's
// secret store, for the script that checks the real Secret Service.
//   proxy_secret_probe save FILE PASSWORD   saves, then loads in this process
//   proxy_secret_probe load FILE            loads and prints the password
#include "pc/shell/ProxyConfig.h"
#include "pc/shell/SecretStore.h"
#include "pc/shell/SettingsStore.h"

#include <wx/init.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    wxInitializer initializer;
    if (!initializer.IsOk() || argc < 3)
        return 2;
    SettingsStore store(argv[2]);
    ProxyConfig config;
    if (std::strcmp(argv[1], "save") == 0 && argc == 4) {
        config.SetServer("proxy.local:3128");
        config.SetPassword(wxString::FromUTF8(argv[3]));
        if (!config.Save(store.Config(), SecretStore::Default()))
            return 1;
        config = ProxyConfig();
    } else if (std::strcmp(argv[1], "load") != 0) {
        return 2;
    }
    if (!config.Load(store.Config(), SecretStore::Default()))
        return 1;
    std::printf("%s\n", config.GetPassword().utf8_str().data());
    return 0;
}
