-- Terminal settings of the local file: the settings rows, the fiscal-device row and the sale
-- settings with the sale-screen layout. The file comes with the rows the parameters dialog
-- expects to find; the first-run registration adds the device row, payment forms and tax rates.

CREATE TABLE PARAMETROS (
    ID_Parametro INTEGER PRIMARY KEY,
    DESCRICAO VARCHAR(50),
    VALOR VARCHAR(255),
    OBS VARCHAR(255)
);

-- Stand-alone until set up; a blank server address means this computer.
INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('REDE', '0', 'SISTEMA EM REDE: 1 SIM / 0 NAO');
INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('PATHDADOS', '', 'MAPEAMENTO DO BANCO DE DADOS');
INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('IPCONEXAO', '', 'IP DO SERVIDOR');
INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('TIPO', '0', 'BALANCA: 0 QUANTIDADE / 1 VALOR');
INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('TefPadrao', '0', 'TEF PADRAO: 1 SIM / 0 NAO');

CREATE TABLE Tb_ECF (
    ID_ECF INTEGER PRIMARY KEY,
    CodNacECF VARCHAR(20),
    Marca VARCHAR(20),
    PORTACOM INTEGER,
    Modelo VARCHAR(40),
    Serie_IF VARCHAR(21),
    S_MFD VARCHAR(20),
    CX VARCHAR(10),
    LJ VARCHAR(10),
    Versao VARCHAR(10),
    DataSB VARCHAR(10),
    HoraSB VARCHAR(8),
    MF_Adicional VARCHAR(5),
    Tp_ECF VARCHAR(10),
    Usuario VARCHAR(10),
    CNPJ VARCHAR(14),
    CRZ INTEGER,
    nCOO BIGINT DEFAULT 0,
    nNFCe BIGINT DEFAULT 0
);

-- Columns 1 to 4 are the owner header of the NFC-e pseudo-device, read by position.
CREATE TABLE Tb_ConVendas (
    ID_ConVendas INTEGER PRIMARY KEY,
    FANTASIA VARCHAR(255),
    ENDERECO1 VARCHAR(255),
    ENDERECO2 VARCHAR(255),
    FONE VARCHAR(255),
    RODAPE1 VARCHAR(255),
    RODAPE2 VARCHAR(255),
    Cupom_Adicional SMALLINT,
    bProdutos SMALLINT,
    dVias INTEGER,
    bServico SMALLINT,
    iTaxa DOUBLE PRECISION,
    bEstoque SMALLINT,
    TelaVenda INTEGER
);
