// Wires the windows to the shared context and runs the console.

#include "base/AtualizaBD.h"
#include "base/ConectaBancos.h"
#include "base/Instalacao.h"
#include "base/ui/MensagensQt.h"
#include "console/Inicializacao.h"
#include "console/Login.h"
#include "console/Programa.h"
#include "fiscalmenu/AssinaturaEAD.h"
#include "fiscalmenu/MovimentoECF.h"
#include "console/ui/Form2.h"
#include "console/ui/Frm_PortaCOM.h"
#include "cotep/ArquivoCotep.h"
#include "console/ui/JanelasForm2.h"
#include "console/ui/TeclasArquivo.h"
#include "console/ui/Frm_Login.h"
#include "console/ui/frmLogin.h"
#include "nfce/ui/DialogoImpressaoQt.h"
#include "nfce/ui/ImpressoraDanfceQt.h"
#include "sale/ui/frmVendaItem.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCloseEvent>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QHash>
#include <QPrinterInfo>
#include <QTextStream>
#include <cstdlib>

using namespace lumivo;

namespace {

// The start-up's windows on real widgets.
class JanelasInicializacaoQt : public JanelasInicializacao {
public:
    // Only references are kept, so the context and the three windows must outlive this object.
    // main declares them before it, and locals are destroyed in reverse order.
    JanelasInicializacaoQt(Contexto& ctx, Form2& console, frmVendaItem& venda, lumivo::frmLogin& login)
        : m_ctx(ctx), m_console(console), m_venda(venda), m_login(login) {}
    // The sale screen's load runs the connect step.
    void CarregaVendaItem() override { m_venda.logica().Form_Load(); }
    void DesativaTimersVendaItem() override { m_venda.logica().DesativaTimersTef(); }
    void EscondeVendaItem() override { m_venda.logica().definirVisivel(false); }
    void CabecalhoVendaItem(const QString& empresa, const QString& endereco1, const QString& endereco2,
                            const QString& fone, const QString& loja, const QString& caixa) override {
        m_venda.logica().CabecalhoEmpresa(empresa, endereco1, endereco2, fone, loja, caixa);
    }
    void CentralizaConsole() override { m_console.centralizar(); }
    void LegendaConsole(const QString& texto) override { m_console.setWindowTitle(texto); }
    void frmLogin() override { m_login.mostrar(); }
    // The callback captures this object, so the object must still exist whenever the login window
    // can call it. Calling it ends the process with a failure code.
    void Frm_Login() override { lumivo::Frm_Login::mostrar(m_ctx, [this] { EncerraPrograma(); }, &m_console); }
    // close() sends the console a close event, so once main has installed SaidaConsole this path
    // also goes through Form_Unload and can be refused there.
    void DescarregaConsole() override { m_console.close(); }
    // The console is left out here: it has its own step, DescarregaConsole.
    void DescarregaJanelas() override {
        m_login.hide();
        m_venda.logica().Form_Unload();
    }
    // std::exit does not unwind the stack: the destructors of main's locals do not run, and
    // control does not come back to the caller.
    void EncerraPrograma() override { std::exit(EXIT_FAILURE); }

private:
    Contexto& m_ctx;
    Form2& m_console;
    frmVendaItem& m_venda;
    lumivo::frmLogin& m_login;
};

// Closing the console asks the shut-down question first.
class SaidaConsole : public QObject {
public:
    explicit SaidaConsole(Inicializacao& ini) : m_ini(ini) {}
    // Becomes true once a close has been accepted. main reads it after Form_Load, because a quit()
    // asked for before app.exec() starts would leave no trace.
    bool encerrado = false;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() != QEvent::Close)
            return QObject::eventFilter(alvo, evento);
        // A false answer means the program stays open. Ignoring the event keeps the window, and
        // returning true stops the event before it reaches the console.
        if (!m_ini.Form_Unload()) {
            evento->ignore();
            return true;
        }
        encerrado = true;
        // This ends the event loop if one is running. Returning false afterwards lets the close
        // event go on to the console, which then closes in the usual way.
        QCoreApplication::quit();
        return false;
    }

private:
    Inicializacao& m_ini;
};

// The built-in accounts have no default: the installer sets each one once, from a terminal.
int gravaConta(CofreSegredos& cofre, const QString& nome) {
    // The keys are in lower case because the name is lowered before each look-up: "Gerente" finds
    // "gerente".
    const QHash<QString, PerfilConta> perfis = {{QStringLiteral("caixa"), PerfilConta::Caixa},
                                                {QStringLiteral("supervisor"), PerfilConta::Supervisor},
                                                {QStringLiteral("gerente"), PerfilConta::Gerente},
                                                {QStringLiteral("suporte"), PerfilConta::Suporte}};
    QTextStream err(stderr);
    // Checked before standard input is read, so a wrong account name ends at once instead of
    // waiting for two lines. The results become the process exit code: 0 saved, 1 the vault
    // failed, 2 the input was refused.
    if (!perfis.contains(nome.toLower())) {
        err << "Conta desconhecida: " << nome << " (use caixa, supervisor, gerente ou suporte)\n";
        return 2;
    }
    QTextStream in(stdin);
    const QString usuario = in.readLine().trimmed();
    // The password is not trimmed as the user name is, so blanks at its ends count as part of it.
    // Input that ends early gives an empty text, refused just below.
    const QString senha = in.readLine();
    if (usuario.isEmpty() || senha.isEmpty()) {
        err << "Informe o usuário e a senha, uma linha cada, na entrada padrão.\n";
        return 2;
    }
    if (!ContasLogin::Define(cofre, perfis.value(nome.toLower()), usuario, senha)) {
        err << "Não foi possível gravar a conta no cofre de senhas.\n";
        return 1;
    }
    err << "Conta " << nome.toLower() << " gravada.\n";
    return 0;
}

// The NFC-e secrets of the terminal (the certificate's PIN, the CSC) go sealed into its settings
// row, as the settings window seals them: the installer gives the value on standard input.
int gravaSegredoNFCe(CofreSegredos& cofre, const QString& pasta, const QString& campo) {
    QTextStream err(stderr);
    // Lower-case option name to the column's own spelling: "PINCODE" is looked up as "pincode" and
    // gives PinCode. The value is what goes into the SQL text, since a column name cannot be a
    // bound parameter.
    const QHash<QString, QString> colunas = {{QStringLiteral("pincode"), QStringLiteral("PinCode")},
                                             {QStringLiteral("token"), QStringLiteral("Token")}};
    if (!colunas.contains(campo.toLower())) {
        err << "Segredo desconhecido: " << campo << " (use PinCode ou Token)\n";
        return 2;
    }
    const QString valor = QTextStream(stdin).readLine();
    if (valor.isEmpty()) {
        err << "Informe o valor na entrada padrão.\n";
        return 2;
    }
    // Only the sealed form is bound to the UPDATE further down. If sealing fails, the function
    // leaves before the database is opened, so the stored value stays as it was.
    const auto selado = cofre.proteger(valor);
    if (!selado) {
        err << "Não foi possível proteger o valor no cofre de senhas.\n";
        return 1;
    }
    // A named connection of its own leaves the default connection and other named ones untouched.
    const QString conexao = QStringLiteral("lumivo-segredo-nfce");
    int r = 0;
    {
        // The inner block makes db and q go out of scope before removeDatabase is called. Qt
        // requires that no database object or query still uses a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
        db.setDatabaseName(QDir(pasta).filePath(QStringLiteral("if.db")));
        QSqlQuery q(db);
        // The column name comes from the fixed list above, never from the command line.
        if (!db.open() || !q.prepare(QStringLiteral("UPDATE Tb_Configuracao_NFCe SET %1 = ?").arg(colunas.value(campo.toLower()))))
            r = 1;
        q.addBindValue(*selado);
        if (r == 0 && !q.exec())
            r = 1;
        // The UPDATE has no WHERE, so it writes every row of the table. Zero rows affected means
        // the table is empty: the statement succeeded but nothing was saved, hence the failure
        // code.
        if (r == 0 && q.numRowsAffected() < 1) {
            err << "O banco local não tem a configuração NFC-e do terminal.\n";
            r = 1;
        } else if (r != 0) {
            err << "Não foi possível gravar no banco local: " << q.lastError().text() << "\n";
        }
    }
    QSqlDatabase::removeDatabase(conexao);
    if (r == 0)
        err << "Segredo " << colunas.value(campo.toLower()) << " gravado.\n";
    return r;
}

// The EAD key pair the program signs its fiscal files with: the installer gives the modulus and
// the private exponent, one line each, on standard input (never on the command line, which other
// users of the machine can read).
int gravaChaveEAD(CofreSegredos& cofre, const QString& pasta) {
    QTextStream in(stdin);
    const QString modulo = in.readLine().trimmed();
    const QString privada = in.readLine().trimmed();
    // The answer is an error text, empty on success. Both lines were trimmed first, so stray
    // blanks around the digits do not matter.
    const QString erro = EAD::gravarChaves(pasta, cofre, modulo, privada);
    QTextStream err(stderr);
    if (!erro.isEmpty()) {
        err << erro << "\n";
        // The pair is checked again only to choose the code: if it matches, the input was good and
        // the failure came from saving it, so 1.
        return EAD::parConfere(modulo, privada) ? 1 : 2; // 2: the input was refused
    }
    err << "Chaves EAD gravadas.\n";
    return 0;
}

} // namespace

// Control runs in three stages: options and folders, then the installer's one-shot modes, which
// return before a window is built, then the windows, their wiring and the event loop. Declaration
// order matters, since later objects hold references to earlier ones.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivo"));

    QCommandLineParser opcoes;
    opcoes.addHelpOption();
    QCommandLineOption dados(QStringLiteral("dados"), QStringLiteral("Pasta de dados do terminal (if.db)."),
                             QStringLiteral("pasta"));
    QCommandLineOption plataforma(QStringLiteral("plataforma"),
                                  QStringLiteral("Pasta das bibliotecas dos dispositivos."), QStringLiteral("pasta"));
    QCommandLineOption definirConta(
        QStringLiteral("definir-conta"),
        QStringLiteral("Grava uma conta do login interno (caixa, supervisor, gerente ou suporte): lê o "
                       "usuário e a senha, uma linha cada, da entrada padrão, e termina."),
        QStringLiteral("conta"));
    QCommandLineOption definirSegredoNFCe(
        QStringLiteral("definir-segredo-nfce"),
        QStringLiteral("Grava selado um segredo da configuração NFC-e do terminal (PinCode: senha do certificado; "
                       "Token: o CSC): lê o valor, numa linha, da entrada padrão, e termina."),
        QStringLiteral("campo"));
    QCommandLineOption definirChaveEAD(
        QStringLiteral("definir-chave-ead"),
        QStringLiteral("Grava o par de chaves EAD que assina os arquivos fiscais: lê o módulo e o expoente privado, "
                       "256 dígitos hexadecimais cada, uma linha cada, da entrada padrão, e termina."));
    QCommandLineOption teclas(QStringLiteral("teclas"),
                              QStringLiteral("Digita nas janelas as teclas do arquivo, como um teclado (demonstração e "
                                             "teste do caminho de execução)."),
                              QStringLiteral("arquivo"));
    opcoes.addOption(dados);
    opcoes.addOption(plataforma);
    opcoes.addOption(definirConta);
    opcoes.addOption(definirSegredoNFCe);
    opcoes.addOption(definirChaveEAD);
    opcoes.addOption(teclas);
    // process() itself ends the program for the help option or an unknown option, so the code
    // below sees only a command line that parsed.
    opcoes.process(app);

    TeclasArquivo teclado;
    if (opcoes.isSet(teclas)) {
        QString erro;
        // The key file is loaded before the data folder is even worked out, so an unreadable one
        // ends with 2 and changes nothing.
        if (!teclado.carregar(opcoes.value(teclas), &erro)) {
            QTextStream(stderr) << erro << "\n";
            return 2;
        }
    }

    // The folder is taken from the option first, then from LUMIVO_DADOS, then from the
    // executable's own folder. The last applies only when the variable is not set at all.
    QString pasta = opcoes.value(dados);
    if (pasta.isEmpty())
        pasta = qEnvironmentVariable("LUMIVO_DADOS", QApplication::applicationDirPath());
    // Made absolute so that a later change of working directory cannot move it: "dados" given from
    // /opt becomes /opt/dados.
    Ambiente amb = Ambiente::padrao(QDir(pasta).absolutePath());
    amb.executavel = QApplication::applicationFilePath();
    if (opcoes.isSet(plataforma))
        amb.pastaPlataforma = opcoes.value(plataforma);

    // Built after the folders are settled and before the one-shot modes, because those need its
    // vault.
    Programa programa(amb);
    // The one-shot modes exclude each other by order: if several are given, the first one tested
    // here runs and the others are ignored.
    if (opcoes.isSet(definirConta))
        return gravaConta(programa.cofre, opcoes.value(definirConta));
    if (opcoes.isSet(definirSegredoNFCe))
        return gravaSegredoNFCe(programa.cofre, amb.pastaPrograma, opcoes.value(definirSegredoNFCe));
    if (opcoes.isSet(definirChaveEAD))
        return gravaChaveEAD(programa.cofre, amb.pastaPrograma);
    MensagensQt mensagens;
    programa.ctx.msg = &mensagens;
    lumivo::nfce::InstalaImpressoraDanfceQt();
    lumivo::Funcoes_Genericas::InstalaDialogoImpressaoQt();
    // The system's default printer: the printed product list's and the schema upgrade's.
    lumivo::Funcoes_Genericas::definirImpressoraPadrao([] { return QPrinterInfo::defaultPrinterName(); });
    Variaveis_Globais::InicializaVariaveis(programa.g, programa.relogio.hoje(), amb.pastaPrograma,
                                           InstalacaoConfig::carregar(amb.pastaPrograma, &programa.cofre));

    // The Movimento por ECF file after each Bematech or Daruma Z.
    PAF::definirGeradorMovimentoECF(PAF::GeraMovimentoECFDiario);
    // The period-sales dialog's Ato COTEP/ICMS 09/08 layout.
    PAF::definirVendasPeriodoAtoCotepe([](Contexto& ctx, const QDate& inicio, const QDate& fim,
                                          const std::optional<ArquivoFiscal::ResultadoOrigem>& origem) {
        // Only the origin is filled in; the other steps keep their default values.
        PAF::EtapasCotep etapas;
        etapas.origem = origem;
        (void)PAF::Vendas_Periodo_Ato_Cotepe_09_08(ctx, inicio, fim, etapas);
    });

    // A terminal without a device row goes through set-up and registration during the connect step.
    RegistraJanelasPrimeiraExecucao([] { std::exit(EXIT_SUCCESS); });

    Form2 console(programa.ctx);
    // The message boxes were set in the context before a window existed; from here on they have
    // the console as parent.
    mensagens.definirPai(&console);
    frmVendaItem venda(programa.ctx);
    venda.ligarConsole(console);
    // The first callback ends the process with a failure code; the second copies the user name
    // into the sale screen's txtUsuario field. It captures venda by reference, so venda must be
    // declared before login.
    lumivo::frmLogin login(programa.ctx, [] { std::exit(EXIT_FAILURE); },
                           [&venda](const QString& usuario) {
                               venda.logica().definirTexto(QStringLiteral("txtUsuario"), usuario);
                           });
    JanelasInicializacaoQt janelas(programa.ctx, console, venda, login);
    // The start-up logic reaches the windows through the janelas interface, and the hooks set
    // below link it with the console and the sale screen in both directions.
    Inicializacao inicializacao(programa.ctx, console.console(), janelas);
    inicializacao.InicializaImpressora = [&console](Contexto&) { return console.ativacao().InicializaImpressora(); };
    inicializacao.wInicializada = [&console] { return console.ativacao().wInicializada(); };
    console.janelas().atualizaSistema = [&inicializacao] { inicializacao.btAtualizaSistema_Click(); };
    venda.erroBanco = [&inicializacao](const ErroBanco& erro) { inicializacao.BD_Error(erro); };
    SaidaConsole saida(inicializacao);
    // Installed before Form_Load, so closing the console during start-up also asks the shut-down
    // question.
    console.installEventFilter(&saida);

    // Started before Form_Load so that the keys can also reach windows opened while it runs, such
    // as a login.
    if (opcoes.isSet(teclas))
        teclado.iniciar();
    inicializacao.Form_Load();
    // Without this check, a console closed during start-up would be shown again and the event loop
    // would start, as the earlier quit() had no loop to end.
    if (saida.encerrado)
        return 0;
    console.show();
    return app.exec();
}
