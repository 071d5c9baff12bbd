-- The declared MD5 of the companion files that the PAF-ECF identification report lists (libeay32.dll,
-- sign_bema.dll and the printer libraries), by the file's exact name. Set by whoever installs the
-- terminal; a file whose computed digest differs from its declaration is written in the daily log.
CREATE TABLE Tb_MD5_Declarado (
    Arquivo VARCHAR(40) NOT NULL PRIMARY KEY,
    MD5 VARCHAR(32)
);
