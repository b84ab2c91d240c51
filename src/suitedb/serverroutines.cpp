#include "suitedb/serverscripts.h"

namespace suitedb::server::script {

// The routines a session calls. The session-wide ones (set_role, set_nls_parameters, set_empresa) change
// the session's settings, so they run with the caller's rights and without a SET clause, naming every
// object with its schema; those that read the suite's support tables run with their owner's rights and a
// fixed search path. role_password_ok's path gets pgcrypto's schema when the database is created.
const char* const kRoutines = R"SQL(
CREATE SCHEMA tulko;

-- Whether the password is the role's; NULL for a role without a password here.
CREATE FUNCTION tulko.role_password_ok(role text, password text) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    stored text;
BEGIN
    SELECT hash INTO stored FROM tulko_pec.papel_banco WHERE nome = upper(btrim(role));
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN coalesce(password, '') <> '' AND crypt(password, stored) = stored;
END $$;

-- Enables the role for the rest of the session. SET ROLE itself checks that the login is a member.
CREATE FUNCTION tulko.set_role(role text, password text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    known boolean := tulko.role_password_ok(role, password);
BEGIN
    IF known IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '42704',
            MESSAGE = pg_catalog.format('ORA-01924: role ''%s'' not granted or does not exist',
                                        pg_catalog.upper(pg_catalog.btrim(role)));
    END IF;
    IF NOT known THEN
        RAISE EXCEPTION USING ERRCODE = '28P01',
            MESSAGE = pg_catalog.format('ORA-01979: missing or invalid password for role ''%s''',
                                        pg_catalog.upper(pg_catalog.btrim(role)));
    END IF;
    EXECUTE pg_catalog.format('SET ROLE %I', pg_catalog.lower(pg_catalog.btrim(role)));
END $$;

-- The session's settings, and its own key table (a temporary table: no other session sees its rows).
-- The table is usable by the login and by the role, whichever of them is current when it is made.
CREATE FUNCTION tulko.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_catalog.set_config('datestyle', 'ISO, YMD', false);
    PERFORM pg_catalog.set_config('search_path', 'tulko, oracle, public, pg_catalog', false);
    IF pg_catalog.to_regclass('pg_temp.clausula_in') IS NULL THEN
        CREATE TEMPORARY TABLE clausula_in (
            chave    NUMERIC(10) NOT NULL,
            numero   NUMERIC,
            data     TIMESTAMP(0),
            caracter VARCHAR(4000)
        );
        CREATE INDEX clausula_in_chave ON pg_temp.clausula_in (chave);
        EXECUTE pg_catalog.format('GRANT SELECT, INSERT, UPDATE, DELETE ON pg_temp.clausula_in TO tulko_user, %I',
                                  session_user);
    END IF;
END $$;

-- The session's company: 0 until it is set; NULL once set to NULL.
CREATE FUNCTION tulko.set_empresa(empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF empresa <> pg_catalog.trunc(empresa) THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = 'ORA-06502: PL/SQL: numeric or value error';
    END IF;
    PERFORM pg_catalog.set_config('tulko.empresa', coalesce(empresa::text, 'NULL'), false);
END $$;

CREATE FUNCTION tulko.get_empresa() RETURNS numeric
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT CASE coalesce(current_setting('tulko.empresa', true), '')
               WHEN '' THEN 0
               WHEN 'NULL' THEN NULL
               ELSE current_setting('tulko.empresa')::numeric
           END
$$;

-- The suite's server clock, to the second: the server's own plus the stored offset.
CREATE FUNCTION tulko.sysdate() RETURNS timestamp(0)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT date_trunc('second', now() AT TIME ZONE current_setting('log_timezone'))
           + coalesce((SELECT deslocamento_segundos FROM tulko_pec.relogio_servidor WHERE id = 1), 0)
             * interval '1 second'
$$;

-- Oracle's MONTHS_BETWEEN, whose fraction counts the time of day (orafce's drops it): whole months when
-- both days are the same day of the month or both the last of theirs, else the months plus the difference
-- of the places in their months over a 31-day month. It takes the place of orafce's function of the same
-- arguments, which an untyped text or a timestamp resolves to, since tulko comes first in the search path.
CREATE FUNCTION tulko.months_between(date1 timestamptz, date2 timestamptz) RETURNS numeric
LANGUAGE sql STABLE STRICT SET search_path = pg_catalog, pg_temp AS $$
    SELECT (extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b)
           + CASE WHEN extract(day FROM a) = extract(day FROM b)
                    OR (a::date = (date_trunc('month', a) + interval '1 month - 1 day')::date
                        AND b::date = (date_trunc('month', b) + interval '1 month - 1 day')::date)
                  THEN 0
                  ELSE (extract(epoch FROM a - date_trunc('month', a))
                        - extract(epoch FROM b - date_trunc('month', b))) / (31 * 86400)
             END
      FROM (SELECT date1::timestamp AS a, date2::timestamp AS b) AS local_time
$$;

-- The destination a record moves to from id_procedencia under the motive; NULL when there is none. As
-- on Oracle, an empty text is no motive.
CREATE FUNCTION tulko_pec.retorna_proxima_procedencia(id_registro_abate numeric, ponto text, motivo text,
                                                      n numeric, tipo text, id_procedencia numeric)
RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT id_destino_proximo FROM tulko_pec.proxima_procedencia
     WHERE id_destino_abate = id_procedencia AND motivo_desclassificacao = nullif(motivo, '')
$$;
)SQL";

// tulko_user reads the suite's tables, classifies (REGISTRO_ABATE) and records anomalies
// (HISTORICO_ANOMALIA); the support tables stay with the routines. Logins get what a session needs before
// its role is enabled when they are added.
const char* const kPrivileges = R"SQL(
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'tulko_user') THEN
        CREATE ROLE tulko_user NOLOGIN;
    END IF;
END $$;

REVOKE ALL ON SCHEMA tulko, tulko_pec FROM PUBLIC;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA tulko, tulko_pec FROM PUBLIC;
GRANT USAGE ON SCHEMA tulko, tulko_pec TO tulko_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA tulko, tulko_pec TO tulko_user;

GRANT SELECT ON
    tulko_pec.parametros, tulko_pec.idade, tulko_pec.dia, tulko_pec.raca, tulko_pec.genero,
    tulko_pec.especie_gado, tulko_pec.genero_idade, tulko_pec.motivo_desclassificacao,
    tulko_pec.destino_abate, tulko_pec.destino_abate_motivo, tulko_pec.ordem_compra_gado,
    tulko_pec.item_ordem_compra_gado, tulko_pec.recebimento_gado, tulko_pec.item_recebimento_gado,
    tulko_pec.lote_abate, tulko_pec.lote_abate_curral, tulko_pec.registro_abate,
    tulko_pec.historico_anomalia, tulko_pec.sigla_ident_rastreabilidade,
    tulko_pec.v_sigla_ident_rastreabilidade, tulko_pec.proxima_procedencia
TO tulko_user;
GRANT UPDATE ON tulko_pec.registro_abate TO tulko_user;
GRANT INSERT, DELETE ON tulko_pec.historico_anomalia TO tulko_user;
GRANT USAGE ON SEQUENCE tulko_pec.sq_historico_anomalia TO tulko_user;
)SQL";

// A login calls these before its role is enabled (its own rights, as it inherits none of the role's).
const char* const kLoginPrivileges = R"SQL(
GRANT USAGE ON SCHEMA tulko TO %1;
GRANT EXECUTE ON FUNCTION tulko.role_password_ok(text, text), tulko.set_role(text, text),
    tulko.set_nls_parameters(), tulko.set_empresa(numeric), tulko.get_empresa(), tulko.sysdate()
TO %1;
)SQL";

} // namespace suitedb::server::script
