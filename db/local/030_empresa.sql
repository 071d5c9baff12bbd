-- The company and its settings in the local file: the company record copied from the server
-- (with the schema version and the last access-control setting seen there), the accountant,
-- and the terminal's NFC-e settings with the copy of the store's NF-e settings.
-- Secret columns (Token, PinCode, Senha) hold sealed text only.

CREATE TABLE Tb_Usuario (
    ID_Usuario INTEGER PRIMARY KEY,
    CNPJ VARCHAR(14),
    RS VARCHAR(50),
    Nome_Fantasia VARCHAR(255),
    End_Sint VARCHAR(255),
    N_Sint VARCHAR(20),
    Compl VARCHAR(255),
    Bairro VARCHAR(255),
    Cod_Mun VARCHAR(7),
    Cidade VARCHAR(255),
    Cod_UF VARCHAR(2),
    UF VARCHAR(2),
    CEP VARCHAR(10),
    Cod_Pais VARCHAR(4),
    Fone VARCHAR(20),
    FAX VARCHAR(20),
    Resp VARCHAR(255),
    IM VARCHAR(20),
    Email_Resp VARCHAR(255),
    IE VARCHAR(20),
    Regime_Tributario VARCHAR(100),
    ConAcesso SMALLINT,
    IND_ICMS DOUBLE PRECISION,
    IND_ISS DOUBLE PRECISION,
    VendaPN SMALLINT,
    Versao_Dados_Lumivo VARCHAR(50) DEFAULT '0'
);

-- The file comes with its one company row, so that the schema upgrades can record their version.
INSERT INTO Tb_Usuario (Versao_Dados_Lumivo) VALUES ('0');

-- The shop's accountant, one row, kept by Frm_Contador on the server (when it answers) and in the
-- local copy; the start-up copies the server's row into the local one. The period-sales file
-- (COTEP) writes it in 0100. CPF, CNPJ, CEP, FONE and FAX hold digits only; COD_UF is the
-- municipality code typed in the window.
CREATE TABLE Tb_Contador (
    ID_Contador INTEGER PRIMARY KEY,
    NOME VARCHAR(255),
    CPF VARCHAR(11),
    CRC VARCHAR(20),
    CNPJ VARCHAR(14),
    ENDERECO VARCHAR(60),
    NUMERO VARCHAR(10),
    COMPL VARCHAR(60),
    BAIRRO VARCHAR(60),
    COD_UF VARCHAR(7),
    UF VARCHAR(2),
    CEP VARCHAR(8),
    FONE VARCHAR(10),
    FAX VARCHAR(10),
    EMAIL VARCHAR(80)
);

CREATE TABLE Tb_Configuracao_NFCe (
    ID_Configuracao INTEGER PRIMARY KEY,
    Serie VARCHAR(3),
    LogoTipo VARCHAR(255),
    Tipo_Emissao SMALLINT DEFAULT 0,
    Zerar_Totalizadores SMALLINT DEFAULT 0,
    ID_Token VARCHAR(10),
    Token VARCHAR(512),
    Impressora_DANFe VARCHAR(255),
    Impressora_NFiscal VARCHAR(255),
    NFiscal_Confirmar SMALLINT DEFAULT 0,
    Fiscal_Confirmar SMALLINT DEFAULT 0,
    Data_Contingencia DATE,
    Hora_Contingencia VARCHAR(8),
    nNFCe DOUBLE PRECISION,
    Tipo_Certificado VARCHAR(10),
    PinCode VARCHAR(512),
    Nome_Certificado VARCHAR(255),
    Obs VARCHAR(255),
    Aliquota_Credito DOUBLE PRECISION,
    SMTP VARCHAR(255),
    Porta VARCHAR(10),
    Usuario VARCHAR(255),
    Senha VARCHAR(512),
    Autenticacao SMALLINT,
    Ambiente SMALLINT
);

-- The PAF-ECF report number: nothing in the program creates this row, the file must hold it.
INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('NLaudo', NULL, 'NUMERO DO LAUDO PAF-ECF');
