// Wires the windows to the shared context and runs the console.

#include "base/Instalacao.h"
#include "base/ui/MensagensQt.h"
#include "console/Programa.h"
#include "console/ui/Form2.h"
#include "sale/ui/frmVendaItem.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

using namespace lumivo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivo"));

    QCommandLineParser opcoes;
    opcoes.addHelpOption();
    QCommandLineOption dados(QStringLiteral("dados"), QStringLiteral("Pasta de dados do terminal (if.db)."),
                             QStringLiteral("pasta"));
    QCommandLineOption plataforma(QStringLiteral("plataforma"),
                                  QStringLiteral("Pasta das bibliotecas dos dispositivos."), QStringLiteral("pasta"));
    opcoes.addOption(dados);
    opcoes.addOption(plataforma);
    opcoes.process(app);

    QString pasta = opcoes.value(dados);
    if (pasta.isEmpty())
        pasta = qEnvironmentVariable("LUMIVO_DADOS", QApplication::applicationDirPath());
    Ambiente amb = Ambiente::padrao(QDir(pasta).absolutePath());
    amb.executavel = QApplication::applicationFilePath();
    if (opcoes.isSet(plataforma))
        amb.pastaPlataforma = opcoes.value(plataforma);

    Programa programa(amb);
    MensagensQt mensagens;
    programa.ctx.msg = &mensagens;
    Variaveis_Globais::InicializaVariaveis(programa.g, programa.relogio.hoje(), amb.pastaPrograma,
                                           InstalacaoConfig::carregar(amb.pastaPrograma, &programa.cofre));

    Form2 console(programa.ctx);
    mensagens.definirPai(&console);
    frmVendaItem venda(programa.ctx);
    console.show();
    return app.exec();
}
