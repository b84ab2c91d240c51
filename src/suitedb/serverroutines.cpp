#include "suitedb/serverscripts.h"

namespace suitedb::server::script {

// The routines a session calls. The session-wide ones (set_role, set_nls_parameters, set_empresa) change
// the session's settings, so they run with the caller's rights and without a SET clause, naming every
// object with its schema; those that read the suite's support tables run with their owner's rights and a
// fixed search path. papel_confere's path gets pgcrypto's schema when the database is created.
const char* const kRoutines = R"SQL(
CREATE SCHEMA tulko;

-- The role's gate. A login is no member of the role: membership alone would let it SET ROLE without the
-- password. tulko.set_role has the password checked and commits the outcome before the session may learn
-- it, so a caller's rollback cannot undo a failure's count (called inside the caller's own transaction
-- block, it fails at that commit, before anything was learnt). For a right password the gatekeeper then
-- makes the login a member, the session takes the role, and the membership is taken back, in one
-- transaction: no other session ever sees it. The gatekeeper role owns the three routines below: it alone
-- reads the hashes and may grant the role.

-- Checks the password for this session and keeps the outcome, saying nothing of it; five failures in a
-- row refuse the login for five minutes, and each failure after that five more. An unknown role and a
-- refused login fail here.
CREATE FUNCTION tulko.papel_confere(role text, password text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    papel_nome text := upper(btrim(role));
    guardado text;
    tentativa tulko_pec.tentativa_papel;
    confere boolean;
    sessao text := gen_random_uuid()::text;
BEGIN
    SELECT p.hash INTO guardado FROM tulko_pec.papel_banco p WHERE p.nome = papel_nome;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = '42704',
            MESSAGE = format('ORA-01924: role ''%s'' not granted or does not exist', papel_nome);
    END IF;
    INSERT INTO tulko_pec.tentativa_papel AS t (usuario) VALUES (session_user) ON CONFLICT (usuario) DO NOTHING;
    SELECT * INTO tentativa FROM tulko_pec.tentativa_papel t WHERE t.usuario = session_user FOR UPDATE;
    IF tentativa.bloqueado_ate > clock_timestamp() THEN
        RAISE LOG 'role %: login % refused until % (% failed checks in a row)',
            papel_nome, session_user, tentativa.bloqueado_ate, tentativa.falhas;
        RAISE EXCEPTION USING ERRCODE = '28000',
            MESSAGE = format('ORA-28000: the account is locked (role %s refused to %s until %s after %s failed '
                             'password checks in a row)', papel_nome, session_user,
                             to_char(tentativa.bloqueado_ate, 'YYYY-MM-DD HH24:MI:SS TZ'), tentativa.falhas);
    END IF;
    confere := coalesce(password, '') <> '' AND crypt(password, guardado) = guardado;
    UPDATE tulko_pec.tentativa_papel t
       SET falhas = CASE WHEN confere THEN 0 ELSE t.falhas + 1 END,
           bloqueado_ate = CASE WHEN NOT confere AND t.falhas + 1 >= 5
                                THEN clock_timestamp() + interval '5 minutes' END
     WHERE t.usuario = session_user;
    -- The outcome belongs to this session alone: a later session on the same process id has another mark.
    PERFORM set_config('tulko.conferencia_papel', sessao, false);
    INSERT INTO tulko_pec.conferencia_papel AS c (pid, sessao, usuario, papel, confere)
    VALUES (pg_backend_pid(), sessao, session_user, papel_nome, confere)
    ON CONFLICT (pid) DO UPDATE
       SET sessao = excluded.sessao, usuario = excluded.usuario, papel = excluded.papel, confere = excluded.confere;
END $$;

-- Makes the login a member of the role when this session's committed check found the password right;
-- otherwise fails with ORA-01979, after a pause that slows a guesser down.
CREATE FUNCTION tulko.papel_concede(role text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    papel_nome text := upper(btrim(role));
    conferencia tulko_pec.conferencia_papel;
    falhas integer;
BEGIN
    -- Nothing written yet in this transaction: the outcome read below was committed, so was its count.
    IF pg_current_xact_id_if_assigned() IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = '25001',
            MESSAGE = 'tulko.set_role must be called on its own, outside a transaction block';
    END IF;
    SELECT * INTO conferencia FROM tulko_pec.conferencia_papel c
     WHERE c.pid = pg_backend_pid() AND c.sessao = current_setting('tulko.conferencia_papel', true)
       AND c.usuario = session_user AND c.papel = papel_nome;
    IF NOT FOUND OR NOT conferencia.confere THEN
        SELECT t.falhas INTO falhas FROM tulko_pec.tentativa_papel t WHERE t.usuario = session_user;
        RAISE LOG 'role %: wrong password from login % (% failed checks in a row)', papel_nome, session_user,
            coalesce(falhas, 0);
        PERFORM pg_sleep(1);
        RAISE EXCEPTION USING ERRCODE = '28P01',
            MESSAGE = format('ORA-01979: missing or invalid password for role ''%s''', papel_nome);
    END IF;
    DELETE FROM tulko_pec.conferencia_papel c WHERE c.pid = pg_backend_pid();
    EXECUTE format('GRANT %I TO %I', lower(papel_nome), session_user);
END $$;

-- Takes the membership back once the session has the role.
CREATE FUNCTION tulko.papel_devolve(role text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    EXECUTE format('REVOKE %I FROM %I', lower(btrim(role)), session_user);
END $$;

-- Enables the role for the rest of the session; a procedure, as only a procedure may commit half-way.
CREATE PROCEDURE tulko.set_role(role text, password text)
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM tulko.papel_confere(role, password);
    COMMIT;
    PERFORM tulko.papel_concede(role);
    EXECUTE pg_catalog.format('SET ROLE %I', pg_catalog.lower(pg_catalog.btrim(role)));
    PERFORM tulko.papel_devolve(role);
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

-- The suite's server clock, to the second: the server's own plus the stored offset. The routines the
-- station's statements call are PL/pgSQL, whose plans a session keeps: an SQL routine with a SET clause is
-- never inlined, so its body would be parsed and planned again at every call of every statement.
CREATE FUNCTION tulko.sysdate() RETURNS timestamp(0)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RETURN date_trunc('second', now() AT TIME ZONE current_setting('log_timezone'))
           + coalesce((SELECT deslocamento_segundos FROM tulko_pec.relogio_servidor WHERE id = 1), 0)
             * interval '1 second';
END $$;

-- Oracle's MONTHS_BETWEEN, whose fraction counts the time of day (orafce's drops it): whole months when
-- both days are the same day of the month or both the last of theirs, else the months plus the difference
-- of the places in their months over a 31-day month. It takes the place of orafce's function of the same
-- arguments, which an untyped text or a timestamp resolves to, since tulko comes first in the search path.
CREATE FUNCTION tulko.months_between(date1 timestamptz, date2 timestamptz) RETURNS numeric
LANGUAGE plpgsql STABLE STRICT SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    a timestamp := date1::timestamp;
    b timestamp := date2::timestamp;
BEGIN
    RETURN (extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b)
           + CASE WHEN extract(day FROM a) = extract(day FROM b)
                    OR (a::date = (date_trunc('month', a) + interval '1 month - 1 day')::date
                        AND b::date = (date_trunc('month', b) + interval '1 month - 1 day')::date)
                  THEN 0
                  ELSE (extract(epoch FROM a - date_trunc('month', a))
                        - extract(epoch FROM b - date_trunc('month', b))) / (31 * 86400)
             END;
END $$;

-- The destination a record moves to from id_procedencia under the motive; NULL when there is none. As
-- on Oracle, an empty text is no motive.
CREATE FUNCTION tulko_pec.retorna_proxima_procedencia(id_registro_abate numeric, ponto text, motivo text,
                                                      n numeric, tipo text, id_procedencia numeric)
RETURNS numeric
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RETURN (SELECT p.id_destino_proximo FROM tulko_pec.proxima_procedencia p
             WHERE p.id_destino_abate = id_procedencia AND p.motivo_desclassificacao = nullif(motivo, ''));
END $$;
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
REVOKE ALL ON ALL ROUTINES IN SCHEMA tulko, tulko_pec FROM PUBLIC;
GRANT USAGE ON SCHEMA tulko, tulko_pec TO tulko_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA tulko, tulko_pec TO tulko_user;
-- The role takes its membership back itself (the session has it by then); it checks no password.
REVOKE EXECUTE ON FUNCTION tulko.papel_confere(text, text), tulko.papel_concede(text) FROM tulko_user;

-- The gatekeeper: owns the role's gate, reads the hashes, and may grant tulko_user (to nobody for longer
-- than the transaction of a right password). No login. An administrator who is not a superuser must be its
-- member to hand it the routines.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'tulko_porteiro') THEN
        CREATE ROLE tulko_porteiro NOLOGIN NOINHERIT;
    END IF;
    IF NOT (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = current_user) THEN
        EXECUTE pg_catalog.format('GRANT tulko_porteiro TO %I', current_user);
    END IF;
END $$;
GRANT tulko_user TO tulko_porteiro WITH ADMIN OPTION;
GRANT USAGE ON SCHEMA tulko_pec TO tulko_porteiro;
GRANT USAGE, CREATE ON SCHEMA tulko TO tulko_porteiro;
GRANT SELECT ON tulko_pec.papel_banco TO tulko_porteiro;
GRANT SELECT, INSERT, UPDATE, DELETE ON tulko_pec.tentativa_papel, tulko_pec.conferencia_papel TO tulko_porteiro;
ALTER FUNCTION tulko.papel_confere(text, text) OWNER TO tulko_porteiro;
ALTER FUNCTION tulko.papel_concede(text) OWNER TO tulko_porteiro;
ALTER FUNCTION tulko.papel_devolve(text) OWNER TO tulko_porteiro;
REVOKE CREATE ON SCHEMA tulko FROM tulko_porteiro;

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
GRANT EXECUTE ON PROCEDURE tulko.set_role(text, text) TO %1;
GRANT EXECUTE ON FUNCTION tulko.papel_confere(text, text), tulko.papel_concede(text), tulko.papel_devolve(text),
    tulko.set_nls_parameters(), tulko.set_empresa(numeric), tulko.get_empresa(), tulko.sysdate()
TO %1;
)SQL";

// A save keeps its transaction open for milliseconds between its statements, so 5 s idle inside one is a
// station gone mid-save, or a commit that never arrived: it is undone before the station gives up waiting for
// the commit's answer (7 s), so that the station's look at the record afterwards reads the outcome. The
// link's death is found by the server's keepalives within about 25 s of silence, by data unacknowledged for
// 15 s, and checked every 5 s while a statement runs (waiting on a lock).
const char* const kStationSessionBounds[6] = {
    "idle_in_transaction_session_timeout = '5s'",
    "client_connection_check_interval = '5s'",
    "tcp_keepalives_idle = 10",
    "tcp_keepalives_interval = 5",
    "tcp_keepalives_count = 3",
    "tcp_user_timeout = 15000",
};

} // namespace suitedb::server::script
