-- The shop's suppliers, registered by Frm_Fornecedor. CNPJ holds the 14 digits without
-- punctuation: purchase entry and the period-sales file find a supplier by the digits of the
-- invoice's CNPJ. CEP, Fone and Fax keep the form of their input masks. Cod_Pais is never written
-- by the window; the period-sales file reads it when it is not Null.
CREATE TABLE Tb_Fornecedor (
    Cod_Fornecedor INTEGER PRIMARY KEY,
    CNPJ VARCHAR(18),
    IE VARCHAR(14),
    RS VARCHAR(80),
    IM VARCHAR(15),
    Endereco VARCHAR(34),
    Complemento VARCHAR(22),
    Numero VARCHAR(6),
    Bairro VARCHAR(50),
    Cidade VARCHAR(30),
    Cod_Municipio VARCHAR(7),
    UF VARCHAR(2),
    CEP VARCHAR(10),
    Fone VARCHAR(15),
    Fax VARCHAR(15),
    Contato VARCHAR(28),
    Email VARCHAR(28),
    Suframa VARCHAR(9),
    Cod_Pais INTEGER
);
CREATE UNIQUE INDEX UX_Fornecedor_CNPJ ON Tb_Fornecedor (CNPJ);
